#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void willPresentActionSheet(ActionSheet& actionSheet) { (void)actionSheet; }
  virtual void didPresentActionSheet(ActionSheet& actionSheet) { (void)actionSheet; }
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {
    (void)actionSheet;
    (void)buttonIndex;
  }
};

enum class ActionSheetStyle { automatic, defaultStyle, blackTranslucent, blackOpaque };

// A sheet of choices rising from the bottom of the window. Made with titles, the destructive button is
// index 0, the other buttons follow and the cancel button comes last; buttons added later take the next
// index, and any of them may be named the destructive (shown in red) or the cancel button (shown apart,
// at the bottom). A shown sheet keeps itself alive until it is dismissed.
class ActionSheet : public View {
 public:
  static constexpr double kButtonHeight = 44;
  static constexpr double kMargin = 8;
  static constexpr double kDismissDuration = 0.25;

  static std::shared_ptr<ActionSheet>
  initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
      const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
      std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
      std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<ActionSheet> create(const std::string& title,
                                             std::weak_ptr<ActionSheetDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle = std::nullopt,
                                             std::optional<std::string> destructiveButtonTitle = std::nullopt,
                                             std::vector<std::string> otherButtonTitles = {}) {
    return initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
        title, std::move(delegate), std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
        std::move(otherButtonTitles));
  }
  ActionSheet();

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelButtonIndex_; }
  void setCancelButtonIndex(int index);
  int destructiveButtonIndex() const { return destructiveButtonIndex_; }
  void setDestructiveButtonIndex(int index);
  int firstOtherButtonIndex() const;
  // The button of the choice in force now (a pick list's option selected now): it shows a check mark at
  // its end. -1 for none.
  int markedButtonIndex() const { return markedButtonIndex_; }
  void setMarkedButtonIndex(int index);

  // Shows the sheet over the window of `view` (the key window when the view is in none).
  void showInView(const std::shared_ptr<View>& view);
  // What a tap on a button does: the delegate hears of the click, then the sheet is dismissed.
  void clickButtonAtIndex(int index);
  void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);
  bool isVisible() const;

  // The sheets shown and not yet dismissed, in the order they were shown.
  static std::vector<std::shared_ptr<ActionSheet>> visibleActionSheets();
  static void dismissAllForReset();

  bool isAccessibilityModalByDefault() const override { return true; }
  bool accessibilityPerformEscape() override;
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  // The check mark on the marked button; null when none is marked.
  std::shared_ptr<Label> markLabel() const { return markLabel_; }
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

 private:
  void rebuild();
  void detachFromScreen();

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  ActionSheetStyle style_ = ActionSheetStyle::automatic;
  std::vector<std::string> buttonTitles_;
  int cancelButtonIndex_ = -1;
  int destructiveButtonIndex_ = -1;
  int markedButtonIndex_ = -1;
  // The buttons other than cancel (under the title), and the cancel button's own group.
  std::shared_ptr<View> group_;
  std::shared_ptr<View> cancelGroup_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> markLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<View> dimming_;
};

}  // namespace ui
