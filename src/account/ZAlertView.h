#pragma once

#include <memory>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextView.h"
#include "platform/ui/views/View.h"

class ZAlertViewDelegate {
 public:
  virtual ~ZAlertViewDelegate() = default;
  // YES when "同意" was tapped, NO for "取消".
  virtual void isUserAgree(bool agreed) = 0;
};

// The automatic-bidding rules in a white box with "取消" and "同意". Either button tells the delegate and
// takes the dialog off the screen; a new dialog is made for every showing.
class ZAlertView : public ui::View {
 public:
  static constexpr const char* kTitle = "《自动投标服务规则》";
  static constexpr const char* kRules =
      "1. 首次开启自动投标功能，账户余额必须≥200元，否则无法开启;\n\n"
      "2. 用户开启后，自动投标功能将在三十分钟内生效，开启12个月后自动关闭;\n\n"
      "3. 自动投标单笔投标上限为人民币50,000元；\n\n"
      "4. 自动投标开启后，可以根据需要手动关闭。";
  static constexpr double kBoxHeight = 240;

  static std::shared_ptr<ZAlertView> create(ui::Rect frame);
  explicit ZAlertView(ui::Rect frame);

  std::shared_ptr<ZAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void setupView();
  void agree();
  void cancel();
  // A pop-up of the platform's (see KeyboardFocus.h): it holds the keys and the reader while it is up, its
  // text is said as it opens, and Escape is its 取消.
  bool isAccessibilityModalByDefault() const override { return true; }
  bool accessibilityPerformEscape() override {
    cancel();
    return true;
  }

  const std::shared_ptr<ui::View>& box() const { return box_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::TextView>& rulesView() const { return rulesView_; }

 private:
  void answer(bool agreed);

  std::weak_ptr<ZAlertViewDelegate> delegate_;
  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::TextView> rulesView_;
};
