/*
 * Builds claim records from JSON and answers from their stored fields which loan a claim belongs
 * to and whether it is on sale.
 */
#include "transfer/AssignmentModel.h"

#include "platform/base/value.h"

AssignmentModel::AssignmentModel()
    : KeyValueRecord({"apr", "principal", "repaymentName", "repaymentTimeStr", "interest", "endTimeStr",
                      "transferPriceStr", "borrowId", "title", "status", "is_debt"}) {}

std::shared_ptr<AssignmentModel> AssignmentModel::initWithDic(const Json& dic) {
  auto model = std::make_shared<AssignmentModel>();
  model->setValuesForKeysWithDictionary(dic);
  return model;
}

std::vector<std::shared_ptr<AssignmentModel>> AssignmentModel::transformWithArray(const Json& array) {
  std::vector<std::shared_ptr<AssignmentModel>> models;
  // Anything but an array gives an empty list.
  if (!array.is_array()) return models;
  for (const auto& item : array) models.push_back(initWithDic(item));
  return models;
}

long AssignmentModel::loanId() const {
  return static_cast<long>(base::integerValue(borrowId()));
}

bool AssignmentModel::isOnSale() const {
  const long state = static_cast<long>(base::integerValue(status()));
  // States 0, 1 and 4 count as on sale; 3 and -1 do not.
  return state != kSold && state >= 0;
}
