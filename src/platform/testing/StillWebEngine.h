#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/web/WebView.h"

namespace testing {

// A real engine's stand-in for a test: a page that never loads, moves or answers, for tests of what a
// live page's view does around it (its place, its keys). Override what a test watches.
class StillWebEngine : public ui::StillPageEngine {
 public:
  void load(const ui::URLRequest&) override {}
  void loadHTML(const std::string&, const ui::URL&) override {}
  void reload() override {}
  std::string pageText() const override { return {}; }
  void evaluateScript(const std::string&, std::function<void(std::optional<std::string>)>) override {}
};

}  // namespace testing
