#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/web/WebView.h"

namespace ui {
class Label;
}

namespace host {

// The engine of a web view in a window whose web engine cannot run here (its sandbox cannot be made):
// every page it is asked for fails, and the view says why in its place, so the screen around it (its
// way back among the rest) stays usable and the window stays up.
class UnavailableWebEngine : public ui::StillPageEngine {
 public:
  // What the view shows, above `why` (the reason in the system's words).
  static constexpr const char* kMessage = "网页无法显示：本机不能建立网页沙盒";
  // The failure every load ends with.
  static constexpr int kCannotShowPages = -1;

  UnavailableWebEngine(ui::WebView& owner, std::string why);

  void load(const ui::URLRequest& request) override;
  void loadHTML(const std::string& html, const ui::URL& baseURL) override;
  void reload() override;
  std::string pageText() const override;
  void evaluateScript(const std::string& script,
                      std::function<void(std::optional<std::string> answer)> done) override;

 private:
  // Shows the message in the view and, after the call that asked for the page, tells its failure.
  void fail();

  ui::WebView& owner_;
  std::string why_;
  std::shared_ptr<bool> alive_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace host
