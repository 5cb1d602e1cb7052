/*
 * Writes a fund record into its row and merges a page of records into a list's rows. The lists
 * call both functions with their own cells, rows and table; nothing is kept here between calls.
 */
#include "account/FundRecords.h"

#include <nlohmann/json.hpp>

#include "core/widgets/NoDataView.h"
#include "platform/base/value.h"
#include "platform/ui/graphics/Color.h"

namespace FundRecords {

namespace {

const ui::Color kIncomeColor = ui::Color::rgb255(0xBF, 0x2E, 0x2E);
const ui::Color kExpenseColor = ui::Color::rgb255(0x35, 0x91, 0x40);
const ui::Color kNeitherColor = ui::Color::rgb255(0x99, 0x99, 0x99);

// With '-', "120" becomes "-120", while "+5" stays "+5": a sign already there wins over the one
// asked for.
std::string signed_(const std::string& amount, char sign) {
  if (!amount.empty() && (amount.front() == '+' || amount.front() == '-')) return amount;
  return std::string(1, sign) + amount;
}

}  // namespace

void fillCell(IncomeAndPayCell& cell, const IncomeAndPayModel& record, Sign sign) {
  cell.nameTitle()->setText(record.summary());
  cell.useTime()->setText(record.time());
  const std::string& amount = record.amount();
  auto& account = *cell.account();
  // The type is first turned into plus or minus, so both ways share the switch below. A type that
  // is neither ends here in grey, whereas a list that asks for Sign::none gets black.
  if (sign == Sign::byType) {
    sign = record.type() == IncomeAndPayModel::kIncome    ? Sign::plus
           : record.type() == IncomeAndPayModel::kExpense ? Sign::minus
                                                          : Sign::none;
    if (sign == Sign::none) {
      account.setText(amount);
      account.setTextColor(kNeitherColor);
      return;
    }
  }
  switch (sign) {
    case Sign::plus:
      account.setText(signed_(amount, '+'));
      account.setTextColor(kIncomeColor);
      break;
    case Sign::minus:
      account.setText(signed_(amount, '-'));
      account.setTextColor(kExpenseColor);
      break;
    default:
      account.setText(amount);
      account.setTextColor(ui::Color::blackColor());
  }
}

void takePage(std::vector<std::shared_ptr<IncomeAndPayModel>>& rows, const Json& answer, long page,
              ui::TableView& tableView) {
  if (page == 1) rows.clear();
  for (const auto& record : base::listOf(base::objectOf(answer, "page"), "page"))
    rows.push_back(IncomeAndPayModel::IncomeAndPayModelWithDic(record));
  // Decided after the records have joined: an empty first page shows the notice, an empty later
  // page behind existing rows does not.
  tableView.setTableHeaderView(rows.empty() ? std::static_pointer_cast<ui::View>(NoDataView::defaultView())
                                            : nullptr);
  tableView.reloadData();
}

}  // namespace FundRecords
