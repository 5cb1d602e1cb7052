#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"

// One fund record of the "2007" answer: what happened, the amount as the server wrote it, the day and
// whether it was an income (1) or an expense (2).
class IncomeAndPayModel {
 public:
  static constexpr int kIncome = 1;
  static constexpr int kExpense = 2;

  static std::shared_ptr<IncomeAndPayModel> IncomeAndPayModelWithDic(const Json& record);

  const std::string& summary() const { return summary_; }
  const std::string& amount() const { return amount_; }
  // The record's day, "yyyy-MM-dd" in the device's time zone.
  const std::string& time() const { return time_; }
  long type() const { return type_; }

 private:
  std::string summary_;
  std::string amount_;
  std::string time_;
  long type_ = 0;
};
