/*
 * Lays out a caption and an icon inside a button, sizing the button from the measured caption.
 * Setting the text only stores it and asks for layout; the label receives it in the layout pass.
 */
#include "core/widgets/BtnTextImage.h"

std::shared_ptr<BtnTextImage> BtnTextImage::create(ui::Rect frame) {
  return std::make_shared<BtnTextImage>(frame);
}

BtnTextImage::BtnTextImage(ui::Rect frame) : ui::Button(frame) {
  nameLabel_ = ui::Label::create();
  addSubview(nameLabel_);
  iconImg_ = ui::ImageView::create();
  addSubview(iconImg_);
}

void BtnTextImage::setTextName(const std::string& textName) {
  textName_ = textName;
  setNeedsLayout();
}

void BtnTextImage::layoutSubviews() {
  ui::Button::layoutSubviews();
  nameLabel_->setText(textName_);
  nameLabel_->setFont(ui::Font::systemFontOfSize(14));
  nameLabel_->setTextColor(ui::Color::whiteColor());
  nameLabel_->setFrame(ui::Rect(0, 0, 0, 0));
  // Must follow the text and font and precede the icon: a caption 60 wide puts the icon at 70 and
  // makes the button 84 wide.
  nameLabel_->sizeToFit();
  iconImg_->setFrame(ui::Rect(nameLabel_->frame().width() + 10, 2, 14, 14));
  // Setting the bounds keeps the centre, so the button shrinks towards where it was placed.
  setBounds(ui::Rect(0, 0, iconImg_->frame().maxX(), 14));
}
