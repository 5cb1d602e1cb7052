/*
 * Stacks an icon and a caption as subviews of a button and places both again at each layout pass.
 */
#include "core/widgets/QDLButton.h"

std::shared_ptr<QDLButton> QDLButton::create(ui::Rect frame) {
  return std::make_shared<QDLButton>(frame);
}

QDLButton::QDLButton(ui::Rect frame) : ui::Button(frame) {
  icon_ = ui::ImageView::create();
  addSubview(icon_);
  titleL_ = ui::Label::create();
  addSubview(titleL_);
}

void QDLButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const double width = bounds().width();
  // Fixed offsets put the icon at y 12.5 to 32.5 and the caption at 37.5 to 49.5.
  icon_->setFrame(ui::Rect(width / 2 - 10, 12.5, 20, 20));
  titleL_->setFrame(ui::Rect(0, icon_->frame().maxY() + 5, width, 12));
  titleL_->setFont(ui::Font::systemFontOfSize(12));
  titleL_->setTextAlignment(ui::TextAlignment::center);
}
