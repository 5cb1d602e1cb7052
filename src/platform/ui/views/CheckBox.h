#pragma once

#include <memory>

#include "platform/ui/views/Button.h"

namespace ui {

class CheckBox;

class CheckBoxDelegate {
 public:
  virtual ~CheckBoxDelegate() = default;
  // The user's tap changed the box; `checked` is its new state.
  virtual void didSelectedCheckBoxChecked(CheckBox& checkBox, bool checked) {
    (void)checkBox;
    (void)checked;
  }
};

// A box with a title beside it: the normal state's image while unchecked, the selected state's while
// checked, the title to the right of the image. A tap flips it, sends value-changed and tells the
// delegate; setting it in code tells nobody.
class CheckBox : public Button {
 public:
  // Between the image and the title.
  static constexpr double kTitleGap = 5;

  static std::shared_ptr<CheckBox> create(Rect frame = {});
  explicit CheckBox(Rect frame = {});

  bool isChecked() const { return isSelected(); }
  void setChecked(bool checked) { setSelected(checked); }
  void setDelegate(std::weak_ptr<CheckBoxDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<CheckBoxDelegate> delegate() const { return delegate_.lock(); }

  // Accessibility: what a reader says of it.
  std::optional<std::string> defaultAccessibilityValue() const override { return isChecked() ? "1" : "0"; }
  unsigned defaultAccessibilityTraits() const override;

 protected:
  void touchUpInsideAt(Point point) override;

 private:
  std::weak_ptr<CheckBoxDelegate> delegate_;
};

}  // namespace ui
