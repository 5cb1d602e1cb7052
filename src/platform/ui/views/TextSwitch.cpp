/*
 * Lays out and styles a switch that takes any frame, with a caption beside its knob. The setters
 * store a value and ask for a repaint, while knobRect works from the bounds and isOn on each call
 * and textRect from knobRect, so no geometry is kept that could go stale.
 */
#include "platform/ui/views/TextSwitch.h"

#include <algorithm>

namespace ui {

namespace {

// The knob sits inside the track with this margin all round.
constexpr double kKnobMargin = 2;

}  // namespace

std::shared_ptr<TextSwitch> TextSwitch::create(Rect frame) {
  return std::make_shared<TextSwitch>(frame);
}

TextSwitch::TextSwitch(Rect frame) : Switch(frame) {
  // Sets the frame through Control, past Switch, as setFrame does.
  Control::setFrame(frame);
}

void TextSwitch::setFrame(const Rect& frame) {
  Control::setFrame(frame);
}

Size TextSwitch::sizeThatFits(Size) const {
  return bounds().size;
}

void TextSwitch::setOnText(const std::string& text) {
  onText_ = text;
  setNeedsDisplay();
}

void TextSwitch::setOffText(const std::string& text) {
  offText_ = text;
  setNeedsDisplay();
}

void TextSwitch::setTintColor(std::optional<Color> color) {
  offTint_ = color;
  Switch::setTintColor(color);
  markDamaged();
}

void TextSwitch::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

Font TextSwitch::textFont() const {
  if (textFont_) return *textFont_;
  // Two fifths of the height: 30 gives 12, while 20 would give 8 and is held at 9.
  return Font::systemFontOfSize(std::clamp(bounds().height() * 0.4, 9.0, 15.0));
}

void TextSwitch::setTextFont(std::optional<Font> font) {
  textFont_ = std::move(font);
  setNeedsDisplay();
}

Rect TextSwitch::knobRect() const {
  const Rect b = bounds();
  // In a track of 60 by 30 the side is 26, at x 32 while on and 2 while off.
  const double side = std::max(0.0, std::min(b.height(), b.width()) - 2 * kKnobMargin);
  const double x = isOn() ? b.maxX() - kKnobMargin - side : b.minX() + kKnobMargin;
  return Rect(x, b.minY() + (b.height() - side) / 2, side, side);
}

Rect TextSwitch::textRect() const {
  const Rect b = bounds();
  const Rect knob = knobRect();
  // In 60 by 30 the inset is 7.5, which leaves the text 24.5 in either state.
  const double inset = b.height() / 4;
  if (isOn())
    return Rect(b.minX() + inset, b.minY(), std::max(0.0, knob.minX() - b.minX() - inset), b.height());
  return Rect(knob.maxX(), b.minY(), std::max(0.0, b.maxX() - knob.maxX() - inset), b.height());
}

std::vector<std::string> TextSwitch::shownTexts() const {
  if (currentText().empty()) return {};
  return {currentText()};
}

}  // namespace ui
