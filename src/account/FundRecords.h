#pragma once

#include <memory>
#include <vector>

#include "account/IncomeAndPayCell.h"
#include "account/IncomeAndPayModel.h"
#include "platform/base/Json.h"
#include "platform/ui/views/TableView.h"

// What the fund-record lists share: the request code, how a record's amount is written in its row, and
// how an answer's page of records joins the rows shown.
namespace FundRecords {

inline constexpr const char* kOpt = "2007";

// How a list writes the amount: by the record's type (an income with "+", an expense with "-"), always
// as an income, always as an expense, or as received.
enum class Sign { byType, plus, minus, none };

// The record's texts in the row. An amount that already carries a sign keeps it and gets no second one.
void fillCell(IncomeAndPayCell& cell, const IncomeAndPayModel& record, Sign sign);

// Takes the records of a successful answer for `page`: page 1 replaces the rows, a later page appends.
// The list shows "暂无记录" while it holds no row.
void takePage(std::vector<std::shared_ptr<IncomeAndPayModel>>& rows, const Json& answer, long page,
              ui::TableView& tableView);

}  // namespace FundRecords
