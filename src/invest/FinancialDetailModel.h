#pragma once

#include <memory>
#include <string>

#include "invest/KeyValueRecord.h"

// The product of the pushed detail, filled from its "4004" answer. Values keep the form the server sent
// (a number stays a number); the readers give text, empty for a missing or null value.
class FinancialDetailModel : public KeyValueRecord {
 public:
  FinancialDetailModel();
  static std::shared_ptr<FinancialDetailModel> fromAnswer(const Json& answer);

  std::string Title() const { return textForKey("title"); }
  std::string investmentAmountStr() const { return textForKey("investmentAmountStr"); }
  std::string aprStr() const { return textForKey("aprStr"); }
  // -1 years, 0 months, anything else days.
  const Json& periodUnit() const { return valueForKey("period_unit"); }
  std::string period() const { return textForKey("period"); }
  std::string currentTime() const { return textForKey("currentTime"); }
  std::string investExpireTimeStr() const { return textForKey("investExpireTimeStr"); }
  const Json& isDebt() const { return valueForKey("is_debt"); }
  std::string paymentMode() const { return textForKey("paymentMode"); }
  std::string shareUrl() const { return textForKey("shareUrl"); }
};
