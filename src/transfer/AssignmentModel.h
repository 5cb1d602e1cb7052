#pragma once

#include <memory>
#include <string>
#include <vector>

#include "invest/KeyValueRecord.h"

// The claim of the transfer detail answer ("5002"), filled by key from the whole answer; keys it has no
// field for ("error", "msg", "opt") are skipped.
class AssignmentModel : public KeyValueRecord {
 public:
  static constexpr int kSold = 3;

  AssignmentModel();
  static std::shared_ptr<AssignmentModel> initWithDic(const Json& dic);
  static std::shared_ptr<AssignmentModel> modelWithDic(const Json& dic) { return initWithDic(dic); }
  static std::vector<std::shared_ptr<AssignmentModel>> transformWithArray(const Json& array);

  std::string apr() const { return textForKey("apr"); }
  std::string principal() const { return textForKey("principal"); }
  std::string repaymentName() const { return textForKey("repaymentName"); }
  std::string repaymentTimeStr() const { return textForKey("repaymentTimeStr"); }
  std::string interest() const { return textForKey("interest"); }
  std::string endTimeStr() const { return textForKey("endTimeStr"); }
  std::string transferPriceStr() const { return textForKey("transferPriceStr"); }
  const Json& borrowId() const { return valueForKey("borrowId"); }
  std::string title() const { return textForKey("title"); }
  const Json& status() const { return valueForKey("status"); }
  const Json& is_debt() const { return valueForKey("is_debt"); }

  // The loan behind the claim as an id, 0 while it is unknown.
  long loanId() const;
  // Whether the server still offers the claim: not sold (3) and not closed (a negative state).
  bool isOnSale() const;
};
