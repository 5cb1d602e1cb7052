/*
 * Stacks two centred labels in a button; each layout pass sets their frames, fonts and colours
 * again, so a font or colour set from outside lasts only until the next pass.
 */
#include "core/widgets/QDLLabel.h"

std::shared_ptr<QDLLabel> QDLLabel::create(ui::Rect frame) {
  return std::make_shared<QDLLabel>(frame);
}

QDLLabel::QDLLabel(ui::Rect frame) : ui::Button(frame) {
  numLabel_ = ui::Label::create();
  addSubview(numLabel_);
  titleLbl_ = ui::Label::create();
  addSubview(titleLbl_);
}

void QDLLabel::layoutSubviews() {
  ui::Button::layoutSubviews();
  const double width = bounds().width();
  // The number takes y 12.5 to 22.5, the caption 30 to 42.
  numLabel_->setFrame(ui::Rect(0, 12.5, width, 10));
  numLabel_->setFont(ui::Font::systemFontOfSize(10));
  numLabel_->setTextAlignment(ui::TextAlignment::center);
  numLabel_->setTextColor(ui::Color::whiteColor());
  titleLbl_->setFrame(ui::Rect(0, numLabel_->frame().maxY() + 7.5, width, 12));
  titleLbl_->setFont(ui::Font::systemFontOfSize(12));
  titleLbl_->setTextAlignment(ui::TextAlignment::center);
  titleLbl_->setTextColor(ui::Color::whiteColor());
}
