#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/services/ShareService.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace services {

// The share service's sheet: a panel rising from the bottom of the window over a dimmed screen, showing
// what is shared (title, text, picture, address), a round button for each target and "取消". It only
// shows and reports taps; the share service decides what a choice means.
class ShareSheet : public ui::View {
 public:
  static constexpr double kTargetSize = 56;
  static constexpr double kCancelHeight = 44;
  static constexpr const char* kCancelTitle = "取消";

  using TargetHandler = std::function<void(SharePlatform target)>;
  using CancelHandler = std::function<void()>;

  static std::shared_ptr<ShareSheet> create(const ShareContent& content, std::vector<SharePlatform> targets,
                                            TargetHandler onTarget, CancelHandler onCancel);
  ShareSheet() = default;

  // The title a target's button shows ("微信", "QQ").
  static const char* titleOfTarget(SharePlatform target);
  // "share.target.wechat": the accessibility identifier of a target's button.
  static std::string identifierOfTarget(SharePlatform target);

  // Puts the sheet over the whole window, panel at the bottom.
  void showInWindow(const std::shared_ptr<ui::Window>& window);
  void dismiss();

  const std::vector<SharePlatform>& targets() const { return targets_; }
  const std::vector<std::shared_ptr<ui::Button>>& targetButtons() const { return targetButtons_; }
  std::shared_ptr<ui::View> panel() const { return panel_; }

 private:
  void build(const ShareContent& content, double width);

  std::vector<SharePlatform> targets_;
  TargetHandler onTarget_;
  CancelHandler onCancel_;
  std::shared_ptr<ui::View> panel_;
  std::vector<std::shared_ptr<ui::Button>> targetButtons_;
};

}  // namespace services
