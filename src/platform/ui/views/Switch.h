#pragma once

#include <memory>
#include <optional>

#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/Control.h"

namespace ui {

// An on/off switch of the platform's fixed size. A tap flips it and sends value-changed; setting it in
// code sends nothing.
class Switch : public Control {
 public:
  static std::shared_ptr<Switch> create(Rect frame = {});
  explicit Switch(Rect frame = {});
  static constexpr Size kSize{51, 31};

  bool isOn() const { return on_; }
  void setOn(bool on) { setOnAnimated(on, false); }
  void setOnAnimated(bool on, bool animated);
  Color onTintColor() const { return onTintColor_.value_or(Color::rgb255(76, 217, 100)); }
  void setOnTintColor(std::optional<Color> c) {
    onTintColor_ = c;
    markDamaged();
  }
  Color thumbTintColor() const { return thumbTintColor_.value_or(Color::whiteColor()); }
  void setThumbTintColor(std::optional<Color> c) {
    thumbTintColor_ = c;
    markDamaged();
  }

  // Accessibility: what a reader says of it.
  bool isAccessibilityElementByDefault() const override { return true; }
  std::optional<std::string> defaultAccessibilityValue() const override { return on_ ? "1" : "0"; }
  unsigned defaultAccessibilityTraits() const override;

  // The size is fixed whatever frame is given.
  void setFrame(const Rect& frame) override;
  Size sizeThatFits(Size size) const override;
  void paintContent(ContentPainter& painter) const override { painter.paintSwitch(*this); }

 protected:
  void touchUpInsideAt(Point point) override;

 private:
  bool on_ = false;
  std::optional<Color> onTintColor_;
  std::optional<Color> thumbTintColor_;
};

}  // namespace ui
