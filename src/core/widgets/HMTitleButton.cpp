/*
 * Puts a bold, right-aligned title beside an image square. Both rectangles come from the button's
 * bounds, so the width set along with each title decides how much room the title gets.
 */
#include "core/widgets/HMTitleButton.h"

#include "platform/ui/text/TextMeasure.h"

std::shared_ptr<HMTitleButton> HMTitleButton::create(ui::Rect frame) {
  return std::make_shared<HMTitleButton>(frame);
}

HMTitleButton::HMTitleButton(ui::Rect frame) : ui::Button(frame) {
  imageView()->setContentMode(ui::ContentMode::center);
  titleLabel()->setTextAlignment(ui::TextAlignment::right);
  titleLabel()->setFont(ui::Font::boldSystemFontOfSize(20));
  setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
  setAdjustsImageWhenHighlighted(false);
}

ui::Rect HMTitleButton::titleRectForContentRect(const ui::Rect&) const {
  const double w = bounds().width(), h = bounds().height();
  return ui::Rect(0, 0, w - h, h);
}

ui::Rect HMTitleButton::imageRectForContentRect(const ui::Rect&) const {
  const double w = bounds().width(), h = bounds().height();
  return ui::Rect(w - h, 0, h, h);
}

void HMTitleButton::setTitleForState(std::optional<std::string> title, unsigned state) {
  ui::Button::setTitleForState(title, state);
  // Measured in the label's font of this moment, so set the font before the title. A title 80 wide
  // on a button 44 high gives 80 + 44 + 10 = 134, and a title rectangle of 134 - 44 = 90.
  const double titleWidth = ui::TextMeasure::sizeOfText(title.value_or(""), titleLabel()->font()).width;
  ui::Rect f = frame();
  f.size.width = titleWidth + f.height() + 10;
  setFrame(f);
}
