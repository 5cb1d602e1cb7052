#pragma once

#include <memory>
#include <string>

#include "invest/KeyValueRecord.h"

// One investment in a listing, as an item of the bid-record answer ("4003") gives it.
class BorrowIDModel : public KeyValueRecord {
 public:
  BorrowIDModel();
  static std::shared_ptr<BorrowIDModel> initWithDic(const Json& dic);

  std::string name() const { return textForKey("name"); }
  std::string invest_amount() const { return textForKey("invest_amount"); }
  std::string time() const { return textForKey("time"); }
};
