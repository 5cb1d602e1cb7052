#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
  virtual void willPresentAlertView(AlertView& alertView) { (void)alertView; }
  virtual void didPresentAlertView(AlertView& alertView) { (void)alertView; }
  virtual void alertViewWillDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
  virtual void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

// A modal alert: title, message and buttons. The cancel button, when given, is index 0 and the other
// buttons follow in order. Alerts shown while another is on screen wait their turn: only the first shown
// is visible, and dismissing it shows the next. A shown alert keeps itself alive until it is dismissed.
// It appears over everything on screen, overlay windows included, dimming it.
class AlertView : public View {
 public:
  static constexpr double kWidth = 270;
  static constexpr double kButtonHeight = 44;
  // The dismissal's animation; didDismiss follows it.
  static constexpr double kDismissDuration = 0.25;

  static std::shared_ptr<AlertView> initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
      const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
      std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {}) {
    return initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        title, message, std::move(delegate), std::move(cancelButtonTitle), std::move(otherButtonTitles));
  }
  AlertView();

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

  // Returns the new button's index.
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  // The empty text for an index outside the buttons.
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelButtonIndex_; }
  void setCancelButtonIndex(int index);
  int firstOtherButtonIndex() const;

  void show();
  // What a tap on a button does: the delegate hears of the click, then the alert is dismissed.
  void clickButtonAtIndex(int index);
  void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);
  // On screen now (the first of the waiting alerts).
  bool isVisible() const;

  // The alerts shown and not yet dismissed, in the order they were shown; the first is on screen.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // The alert on screen, or null.
  static std::shared_ptr<AlertView> currentAlert();
  // Drops every alert without telling any delegate (between tests).
  static void dismissAllForReset();

  // The views shown, for the painter and tests.
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<Label> messageLabel() const { return messageLabel_; }
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

  // Only the alert is read while it stands; Escape answers it as its cancel button would.
  bool isAccessibilityModalByDefault() const override { return true; }
  bool accessibilityPerformEscape() override;

 private:
  void rebuild();
  void presentNow();
  void attachToScreen();
  void detachFromScreen();

  std::string title_;
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttonTitles_;
  int cancelButtonIndex_ = -1;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<View>> separators_;
  // The dimming layer over the window that holds the alert while it is on screen.
  std::shared_ptr<View> dimming_;
};

}  // namespace ui
