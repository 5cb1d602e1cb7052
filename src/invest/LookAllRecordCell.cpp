/*
 * Draws a record row of two lines, a title with a time and then two captioned amounts with a
 * category. The constructor only creates and adds the labels; fonts, most colours and frames are
 * set on every layout pass, so a font set elsewhere is replaced at the next one. The second line
 * is chained from left to right, each frame starting from the previous one's edge, beginning with
 * the measured first caption. Its text must therefore be set before layout.
 */
#include "invest/LookAllRecordCell.h"

#include <limits>

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/TableView.h"

namespace {

const ui::Color kDark = ui::Color::rgb255(59, 64, 64);
const ui::Color kGrey = ui::Color::rgb255(166, 166, 166);
const ui::Color kRed = ui::Color::rgb255(191, 46, 46);

}  // namespace

LookAllRecordCell::LookAllRecordCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  titleName_ = ui::Label::create();
  titleName111_ = ui::Label::create();
  investTime_ = ui::Label::create();
  category_ = ui::Label::create();
  invest_ = ui::Label::create();
  account_ = ui::Label::create();
  invest1_ = ui::Label::create();
  account1_ = ui::Label::create();
  for (const auto& label :
       {account1_, invest1_, account_, titleName111_, titleName_, invest_, investTime_, category_})
    contentView()->addSubview(label);
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
}

std::shared_ptr<LookAllRecordCell> LookAllRecordCell::cellWithTableView(
    const std::shared_ptr<ui::TableView>& tableView, const std::string& identifier) {
  // The cast gives null both when no cell is waiting and when the waiting one is of another type;
  // either way a new cell is made.
  if (auto cell = std::dynamic_pointer_cast<LookAllRecordCell>(
          tableView->dequeueReusableCellWithIdentifier(identifier)))
    return cell;
  return std::make_shared<LookAllRecordCell>(ui::TableViewCellStyle::defaultStyle, identifier);
}

void LookAllRecordCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width();
  const ui::Font font12 = ui::Font::systemFontOfSize(12);
  const ui::Font font16 = ui::Font::systemFontOfSize(16);

  // Both titles start at the same point and differ in width: in a row 320 wide this one gets 140
  // points and the other 200.
  titleName111_->setFrame(ui::Rect(15, 10, w - 180, 16));
  titleName111_->setFont(font16);
  titleName_->setFrame(ui::Rect(15, 10, 200, 16));
  titleName_->setFont(font16);

  // The amounts follow the first caption, so the second line starts with its measured size.
  const ui::Size caption = ui::TextMeasure::boundingRectWithSize(
                               invest_->text(), font12, ui::Size{std::numeric_limits<float>::max(), 12})
                               .size;
  const double secondLine = titleName111_->frame().maxY() + 12;
  invest_->setFrame(ui::Rect(15, secondLine, caption.width, caption.height));
  invest_->setFont(font12);
  // With a caption 24 wide, the first amount spans 41 to 141, the second caption 151 to 175 and
  // the second amount 185 to 285.
  account_->setFrame(ui::Rect(invest_->frame().maxX() + 2, secondLine, 100, 12));
  account_->setFont(font12);

  // The title's width of w - 180 leaves room for these 150 points and a margin of 15 on each side:
  // at 320 the time runs from 155 to 305.
  investTime_->setFrame(ui::Rect(titleName111_->frame().maxX(), 10, 150, 12));
  investTime_->setFont(font12);
  investTime_->setTextAlignment(ui::TextAlignment::right);
  category_->setFrame(ui::Rect(titleName111_->frame().maxX(), investTime_->frame().maxY() + 15, 150, 12));
  category_->setFont(ui::Font::systemFontOfSize(15));
  category_->setTextAlignment(ui::TextAlignment::right);

  // The second caption takes the first one's size: both captions are two characters.
  invest1_->setFrame(ui::Rect(account_->frame().maxX() + 10, secondLine, caption.width, caption.height));
  invest1_->setFont(font12);
  account1_->setFrame(ui::Rect(invest1_->frame().maxX() + 10, secondLine, 100, 12));
  account1_->setFont(font12);

  titleName_->setTextColor(kDark);
  titleName111_->setTextColor(kDark);
  category_->setTextColor(kDark);
  investTime_->setTextColor(kGrey);
  invest_->setTextColor(kGrey);
  invest1_->setTextColor(kGrey);
  // The first amount gets no colour in this pass, so one set on it elsewhere stays.
  account1_->setTextColor(kRed);
}
