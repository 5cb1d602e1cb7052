/*
 * Gives named access to a record that stores its values by key. Each getter looks its key up at
 * the time of the call, so a refill shows at once in whoever shares the object.
 */
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "invest/KeyValueRecord.h"

// The product of the detail answer ("4004"). `period` and `period_unit` may come as numbers or numeric
// texts; readers take their integer values.
class FinancialModel : public KeyValueRecord {
 public:
  FinancialModel();
  static std::shared_ptr<FinancialModel> initWithDic(const Json& dic);

  std::string title() const { return textForKey("title"); }
  std::string aprStr() const { return textForKey("aprStr"); }
  std::string investmentAmountStr() const { return textForKey("investmentAmountStr"); }
  std::string investExpireTimeStr() const { return textForKey("investExpireTimeStr"); }
  std::string currentTime() const { return textForKey("currentTime"); }
  std::string paymentMode() const { return textForKey("paymentMode"); }
  // These three return the raw JSON by reference, so copy a value that must outlast the record or
  // a refill.
  const Json& is_debt() const { return valueForKey("is_debt"); }
  const Json& period_unit() const { return valueForKey("period_unit"); }
  const Json& period() const { return valueForKey("period"); }
  std::string error() const { return textForKey("error"); }
  std::string msg() const { return textForKey("msg"); }

  // The value comes first and the key second.
  void setTitle(const std::string& title) { setValueForKey(title, "title"); }
};
