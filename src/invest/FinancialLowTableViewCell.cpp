#include "invest/FinancialLowTableViewCell.h"

#include "platform/ui/graphics/Screen.h"

FinancialLowTableViewCell::FinancialLowTableViewCell(ui::TableViewCellStyle style,
                                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  // The hosts' rows are screen height × 45 / 568 high, so this is their last point.
  lineView_ = ui::View::create(ui::Rect(0, screen.height * 44 / 568, screen.width, 1));
  lineView_->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  addSubview(lineView_);
}
