/*
 * Builds, reuses and lays out the row of a fund record. The labels are created empty in the
 * constructor and filled by the list, and the spoken label is put together from their current
 * texts, so it follows whatever the list wrote last.
 */
#include "account/IncomeAndPayCell.h"

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/TableView.h"

IncomeAndPayCell::IncomeAndPayCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  nameTitle_ = ui::Label::create();
  nameTitle_->setFont(ui::Font::systemFontOfSize(14));
  nameTitle_->setTextColor(ui::Color::rgb255(0x27, 0x27, 0x27));
  useTime_ = ui::Label::create();
  useTime_->setFont(ui::Font::systemFontOfSize(13));
  useTime_->setTextColor(ui::Color::rgb255(0x98, 0x98, 0x98));
  account_ = ui::Label::create();
  account_->setFont(ui::Font::boldSystemFontOfSize(14));
  account_->setTextAlignment(ui::TextAlignment::right);
  iconImg_ = ui::ImageView::create(ui::Image::named("标1"));
  // The casts give the braced list a single element type, which labels and an image view would not
  // have by themselves.
  for (const auto& view :
       {std::static_pointer_cast<ui::View>(nameTitle_), std::static_pointer_cast<ui::View>(useTime_),
        std::static_pointer_cast<ui::View>(account_), std::static_pointer_cast<ui::View>(iconImg_)})
    contentView()->addSubview(view);
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
}

std::shared_ptr<IncomeAndPayCell> IncomeAndPayCell::cellWithTableView(
    const std::shared_ptr<ui::TableView>& tableView) {
  // A cell of another class under this identifier fails the cast and is passed over for a new one.
  if (auto cell =
          std::dynamic_pointer_cast<IncomeAndPayCell>(tableView->dequeueReusableCellWithIdentifier(kCellId)))
    return cell;
  return std::make_shared<IncomeAndPayCell>(ui::TableViewCellStyle::defaultStyle, kCellId);
}

std::string IncomeAndPayCell::defaultAccessibilityLabel() const {
  return ui::spokenPairs(
      {{"", nameTitle_->text(), ""}, {"", account_->text(), "元"}, {"", useTime_->text(), ""}});
}

void IncomeAndPayCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = frame().width();
  nameTitle_->setFrame(ui::Rect(15, 15, width - 115, 17));
  // The title ends at 32, so the time runs from 36.5 to 48.5 within the 60 point row.
  useTime_->setFrame(ui::Rect(15, nameTitle_->frame().maxY() + 4.5, 200, 12));
  const ui::Size icon = iconImg_->image() ? iconImg_->image()->size() : ui::Size{};
  iconImg_->setFrame(
      ui::Rect(width - 15 - icon.width, (kRowHeight - icon.height) / 2, icon.width, icon.height));
  // The amount starts at 15 + 200 + 15 = 230. With a row 320 wide and an arrow 8 wide the arrow is
  // at 297, leaving 67 points; at a width of 240 it would be at 217, and the limit turns -13 into
  // 0.
  const double accountX = useTime_->frame().maxX() + 15;
  account_->setFrame(
      ui::Rect(accountX, (kRowHeight - 14) / 2, std::max(0.0, iconImg_->frame().x() - accountX), 14));
}
