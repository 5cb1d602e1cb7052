#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

// One claim offered for transfer, as the transfer market lists it. Texts and the loan id are kept as
// the server sent them; rows read them through the value readers, so a missing value shows as empty.
class TheTransferModel {
 public:
  std::int64_t ID = 0;
  std::int64_t status = 0;  // 3 succeeded, below 0 ended, 0 no state, above 0 open
  Json title;
  Json transferPriceStr;
  Json debtAmountStr;
  Json repaymentTimeStr;  // empty or missing once the loan has been repaid
  Json aprStr;
  Json endTimeStr;
  Json currentTime;
  Json borrowId;

  // Fills every field from one item of the market's list, in the order the list reads them.
  static TheTransferModel fromItem(const Json& item);
  // Whether the loan behind the claim has been repaid: no repayment date left.
  bool isRepaid() const;
};
