/*
 * Fixes the keys the record is built with and fills new records from JSON; the getters in the
 * header use these same keys.
 */
#include "invest/FinancialModel.h"

FinancialModel::FinancialModel()
    : KeyValueRecord({"title", "aprStr", "investmentAmountStr", "investExpireTimeStr", "currentTime",
                      "paymentMode", "is_debt", "period_unit", "period", "error", "msg"}) {}

std::shared_ptr<FinancialModel> FinancialModel::initWithDic(const Json& dic) {
  auto model = std::make_shared<FinancialModel>();
  model->setValuesForKeysWithDictionary(dic);
  return model;
}
