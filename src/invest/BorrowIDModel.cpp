/*
 * Names the keys of one bid record and fills a new record from a JSON dictionary.
 */
#include "invest/BorrowIDModel.h"

BorrowIDModel::BorrowIDModel() : KeyValueRecord({"name", "invest_amount", "time"}) {}

std::shared_ptr<BorrowIDModel> BorrowIDModel::initWithDic(const Json& dic) {
  auto model = std::make_shared<BorrowIDModel>();
  model->setValuesForKeysWithDictionary(dic);
  return model;
}
