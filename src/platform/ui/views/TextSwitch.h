#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/Font.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/Switch.h"

namespace ui {

// A switch of any size that shows a text in the free part of its track: the on text while on, the off
// text while off. The track takes the on tint while on and the tint while off. A tap flips it as it
// flips a switch.
class TextSwitch : public Switch {
 public:
  static std::shared_ptr<TextSwitch> create(Rect frame = {});
  explicit TextSwitch(Rect frame = {});

  const std::string& onText() const { return onText_; }
  void setOnText(const std::string& text);
  const std::string& offText() const { return offText_; }
  void setOffText(const std::string& text);
  // The text shown now.
  const std::string& currentText() const { return isOn() ? onText_ : offText_; }
  // The track's colour while off.
  Color offTintColor() const { return offTint_.value_or(Color::rgb255(153, 153, 153)); }
  void setTintColor(std::optional<Color> color) override;
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  // Sized to the track unless set.
  Font textFont() const;
  void setTextFont(std::optional<Font> font);

  // Where the knob and the text go, in bounds coordinates.
  Rect knobRect() const;
  Rect textRect() const;

  // Accessibility: what a reader says of it.
  std::string defaultAccessibilityLabel() const override { return currentText(); }
  void setFrame(const Rect& frame) override;
  Size sizeThatFits(Size size) const override;
  std::vector<std::string> shownTexts() const override;
  void paintContent(ContentPainter& painter) const override { painter.paintTextSwitch(*this); }

 private:
  std::string onText_;
  std::string offText_;
  std::optional<Color> offTint_;
  Color textColor_ = Color::whiteColor();
  std::optional<Font> textFont_;
};

}  // namespace ui
