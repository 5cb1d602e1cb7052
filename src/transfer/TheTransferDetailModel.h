#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Json.h"

// The claim of the older transfer detail, filled from its "5002" answer; `title` and `debtAmountStr`
// stay empty there.
class TheTransferDetailModel {
 public:
  static constexpr int kSold = 3;

  std::string title;
  std::string transferPriceStr;
  std::string debtAmountStr;
  std::string repaymentTimeStr;
  std::string apr;
  std::string endTimeStr;
  std::string currentTime;
  std::string principal;
  std::int64_t borrowId = 0;
  std::string interest;
  std::int64_t status = 0;  // 3 sold, below 0 closed, 0 no state, above 0 open
  std::string repaymentName;

  // The fields the detail reads from its answer, in its order.
  static TheTransferDetailModel fromAnswer(const Json& answer);
  // Sold or closed: the claim is no longer offered.
  bool isClosed() const { return status == kSold || status < 0; }
};
