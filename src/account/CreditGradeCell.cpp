/*
 * Builds the three subviews of a points row once and places them anew at each layout pass. The
 * caption and the arrow get their frames first, because the value takes the width left between
 * them.
 */
#include "account/CreditGradeCell.h"

#include "account/MemberLook.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

CreditGradeCell::CreditGradeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  nameTitle_ = ui::Label::create();
  nameTitle_->setTextColor(MemberLook::textColor());
  account_ = ui::Label::create();
  account_->setTextAlignment(ui::TextAlignment::right);
  account_->setFont(ui::Font::boldSystemFontOfSize(16));
  iconImg_ = ui::ImageView::create();
  iconImg_->setImage(ui::Image::named("bai1"));
  contentView()->addSubview(nameTitle_);
  contentView()->addSubview(account_);
  contentView()->addSubview(iconImg_);
}

void CreditGradeCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  const double middle = bounds.height() / 2;
  nameTitle_->setFrame(ui::Rect(15, middle - 17.0 / 2, 150, 17));
  const ui::Size icon = iconImg_->image() ? iconImg_->image()->size() : ui::Size{};
  iconImg_->setFrame(
      ui::Rect(bounds.width() - 15 - icon.width, middle - icon.height / 2, icon.width, icon.height));
  // With a row 320 wide and an arrow 8 wide, the caption ends at 165 and left is 180; the arrow
  // starts at 297, so the value is 297 - 15 - 180 = 102 wide.
  const double left = nameTitle_->frame().maxX() + 15;
  account_->setFrame(ui::Rect(left, middle - 8, iconImg_->frame().x() - 15 - left, 16));
}
