/*
 * Shows investment records as a plain table, one row per record with name, time and amount. Data
 * enters through setArray, which turns the JSON list into models in dataArray_ and then builds a
 * fresh table with the controller as data source and delegate. The table's callbacks answer from
 * dataArray_ and kRowHeight, and a served cell copies its model's texts into labels created once
 * in its constructor.
 */
#include "invest/FinancialThreeViewController.h"

#include "invest/BorrowIDModel.h"
#include "platform/base/value.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"

CReditorTableViewCell::CReditorTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  investLable_ = ui::Label::create();
  investLable_->setTextAlignment(ui::TextAlignment::right);
  investLable_->setFont(ui::Font::systemFontOfSize(14));
  investLable_->setTextColor(ui::Color::rgb255(191, 46, 46));
  timeLable_ = ui::Label::create();
  timeLable_->setTextColor(ui::Color::rgb255(127, 128, 128));
  timeLable_->setFont(ui::Font::systemFontOfSize(12));
  nameLable_ = ui::Label::create();
  nameLable_->setTextColor(ui::Color::blackColor());
  nameLable_->setFont(ui::Font::systemFontOfSize(12));
  lowLable_ = ui::Label::create();
  lowLable_->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  for (const auto& label : {investLable_, timeLable_, nameLable_, lowLable_})
    contentView()->addSubview(label);
}

// Widths come from the screen, not from the cell. In a 64-point row the name takes y 0 to 40, the
// time 40 to 50 and the amount 30 to 50; on a 320-point screen the amount spans x 160 to 300,
// which mirrors the 20-point margin on the left.
void CReditorTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = ui::Screen::main().bounds().width();
  nameLable_->setFrame(ui::Rect(20, 0, w / 2, 40));
  timeLable_->setFrame(ui::Rect(20, nameLable_->frame().maxY(), w / 2, 10));
  investLable_->setFrame(ui::Rect(w / 2, 30, w / 2 - 20, 20));
  // Tied to the content view's height, so the line covers the row's last point: y 63 when that
  // height is 64.
  lowLable_->setFrame(ui::Rect(0, contentView()->frame().height() - 1, w, 1));
}

std::string CReditorTableViewCell::defaultAccessibilityLabel() const {
  return ui::spokenPairs(
      {{"", nameLable_->text(), ""}, {"", investLable_->text(), "元"}, {"", timeLable_->text(), ""}});
}

void CReditorTableViewCell::setModel(const BorrowIDModel& model) {
  timeLable_->setText(model.time());
  nameLable_->setText(model.name());
  investLable_->setText(model.invest_amount());
}

void FinancialThreeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
}

// Clearing first makes a second call replace the records instead of adding to them. An empty list
// still builds a table, with no rows.
void FinancialThreeViewController::setArray(const Json& array) {
  dataArray_.clear();
  for (const auto& item : base::listOf(array)) dataArray_.push_back(BorrowIDModel::initWithDic(item));
  creatTableView();
}

void FinancialThreeViewController::creatTableView() {
  // A table from an earlier call has to leave the view before its pointer is overwritten, or it
  // would stay beneath the new one.
  if (tableView_) tableView_->removeFromSuperview();
  tableView_ =
      ui::TableView::create(ui::Rect(0, 0, ui::Screen::main().bounds().width(), view()->bounds().height()),
                            ui::TableViewStyle::plain);
  auto self = sharedFromThisAs<FinancialThreeViewController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  // The unchecked cast in tableViewCellForRowAtIndexPath relies on this identifier being bound to
  // CReditorTableViewCell.
  tableView_->registerClassForCellReuseIdentifier<CReditorTableViewCell>(kCellIdentifier);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  view()->addSubview(tableView_);
}

int FinancialThreeViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArray_.size());
}

double FinancialThreeViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                      const ui::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> FinancialThreeViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<CReditorTableViewCell>(
      tableView->dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, indexPath));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // A row outside dataArray_ still gets a cell back, but no model is applied to it.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArray_.size())) {
    cell->setModel(*dataArray_[indexPath.row]);
  }
  return cell;
}
