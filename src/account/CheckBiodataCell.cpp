/*
 * Shows one audit item in three labels, which the constructor makes once and setDetail refills
 * whenever the cell is used for another item. Frames are set only in layoutSubviews, because the
 * place of the points depends on the content view's current size.
 */
#include "account/CheckBiodataCell.h"

#include "account/MemberLook.h"
#include "platform/ui/text/Font.h"

CheckBiodataCell::CheckBiodataCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  nameTitle_ = ui::Label::create();
  nameTitle_->setTextColor(MemberLook::textColor());
  useTime_ = ui::Label::create();
  useTime_->setTextColor(ui::Color::rgb255(0x98, 0x98, 0x98));
  useTime_->setFont(ui::Font::systemFontOfSize(12));
  account_ = ui::Label::create();
  account_->setTextAlignment(ui::TextAlignment::right);
  account_->setFont(ui::Font::boldSystemFontOfSize(14));
  account_->setTextColor(MemberLook::brandRed());
  contentView()->addSubview(nameTitle_);
  contentView()->addSubview(useTime_);
  contentView()->addSubview(account_);
}

// std::to_string already writes the minus, so only positive figures need a sign added: 5 becomes
// "+5", -3 stays "-3" and 0 stays "0".
std::string CheckBiodataCell::pointsText(int score) {
  return score > 0 ? "+" + std::to_string(score) : std::to_string(score);
}

void CheckBiodataCell::setDetail(const IntegralDetail& detail) {
  nameTitle_->setText(detail.auditItemName);
  // An item without a time gets an empty text, which also clears the date a reused cell showed
  // before.
  useTime_->setText(detail.auditTime.value_or(std::string()));
  account_->setText(pointsText(detail.score));
}

void CheckBiodataCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  nameTitle_->setFrame(ui::Rect(15, 15, 150, 17));
  useTime_->setFrame(ui::Rect(15, nameTitle_->frame().maxY() + 4.5, 150, 12));
  account_->setFrame(ui::Rect(bounds.width() - 15 - 150, (bounds.height() - 14) / 2, 150, 14));
}
