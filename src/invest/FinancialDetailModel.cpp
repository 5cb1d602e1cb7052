/*
 * Names the answer keys the product record is built on and makes a fresh record per answer, so
 * nothing carries over from an earlier one.
 */
#include "invest/FinancialDetailModel.h"

FinancialDetailModel::FinancialDetailModel()
    : KeyValueRecord({"title", "investmentAmountStr", "aprStr", "period_unit", "period", "currentTime",
                      "investExpireTimeStr", "is_debt", "paymentMode", "shareUrl"}) {}

std::shared_ptr<FinancialDetailModel> FinancialDetailModel::fromAnswer(const Json& answer) {
  auto model = std::make_shared<FinancialDetailModel>();
  model->setValuesForKeysWithDictionary(answer);
  return model;
}
