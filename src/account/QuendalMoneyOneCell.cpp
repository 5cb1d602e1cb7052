/*
 * Shows one coin record as a table row. The constructor creates the four labels once, buildModel
 * refills them whenever the row gets a record, and layoutSubviews places them from the current
 * bounds.
 */
#include "account/QuendalMoneyOneCell.h"

#include "account/MemberLook.h"
#include "platform/ui/text/Font.h"

namespace {

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto view = ui::Label::create();
  view->setFont(ui::Font::systemFontOfSize(size));
  view->setTextColor(color);
  return view;
}

}  // namespace

QuendalMoneyOneCell::QuendalMoneyOneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  titleLabel_ = label(16, MemberLook::textColor());
  money_ = label(16, MemberLook::brandRed());
  time_ = label(16, MemberLook::textColor());
  time_->setTextAlignment(ui::TextAlignment::right);
  subTitle_ = label(12, ui::Color::rgb255(0x64, 0x64, 0x64));
  for (const auto& view : {titleLabel_, money_, time_, subTitle_}) contentView()->addSubview(view);
}

void QuendalMoneyOneCell::buildModel(const QuendalModel& model) {
  // The sign comes from the operation, not the score: operation 2 with score 30 shows "-30", so
  // the score should carry no minus itself.
  const std::string count = std::to_string(model.score);
  switch (model.operation) {
    case 1:
      titleLabel_->setText("收入");
      money_->setText("+" + count);
      money_->setTextColor(MemberLook::brandRed());
      break;
    case 2:
      titleLabel_->setText("支出");
      money_->setText("-" + count);
      money_->setTextColor(ui::Color::rgb255(0x58, 0xB9, 0xFF));
      break;
    case -1:
      titleLabel_->setText("过期");
      money_->setText("-" + count);
      money_->setTextColor(ui::Color::rgb255(0xB4, 0xB4, 0xB4));
      break;
    default:
      // A reused row must not keep the kind and amount of the record it showed before.
      titleLabel_->setText("");
      // The old colour can stay, since empty text shows none and each known kind sets its own.
      money_->setText("");
      break;
  }
  subTitle_->setText(model.summary);
  time_->setText(model.time);
}

void QuendalMoneyOneCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  titleLabel_->setFrame(ui::Rect(15, 10, 40, 16));
  // Starts where the title ends, 15 + 40 = 55, so the title's frame must be set first.
  money_->setFrame(ui::Rect(titleLabel_->frame().maxX(), 10, 150, 16));
  // Keeps 25 free on the right: a width of 375 puts the label from 200 to 350.
  time_->setFrame(ui::Rect(bounds.width() - 25 - 150, 10, 150, 16));
  // Measured from the bottom, so a taller row moves it down: height 60 gives y = 38.
  subTitle_->setFrame(ui::Rect(15, bounds.height() - 10 - 12, bounds.width(), 12));
}
