#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/WebView.h"

namespace testing {

// A real engine's stand-in for a test: a page that never loads, moves or answers, for tests of what a
// live page's view does around it (its place, its keys). Override what a test watches.
class StillWebEngine : public ui::WebEngine {
 public:
  void load(const ui::URLRequest&) override {}
  void loadHTML(const std::string&, const ui::URL&) override {}
  void reload() override {}
  void stop() override {}
  bool canGoBack() const override { return false; }
  bool canGoForward() const override { return false; }
  void goBack() override {}
  void goForward() override {}
  bool isLoading() const override { return false; }
  std::optional<ui::URL> currentURL() const override { return std::nullopt; }
  std::string title() const override { return {}; }
  std::string pageText() const override { return {}; }
  void evaluateScript(const std::string&, std::function<void(std::optional<std::string>)>) override {}
};

}  // namespace testing
