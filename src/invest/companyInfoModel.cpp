/*
 * Fills a borrowing company's record from a JSON object, handing the KeyValueRecord base the same
 * seven keys that the getters read.
 */
#include "invest/companyInfoModel.h"

companyInfoModel::companyInfoModel()
    : KeyValueRecord({"company_name", "company_address", "company_area", "company_legal_person",
                      "foundingTimeStr", "busiCode", "registered_capital"}) {}

std::shared_ptr<companyInfoModel> companyInfoModel::initWithDic(const Json& dic) {
  auto model = std::make_shared<companyInfoModel>();
  model->setValuesForKeysWithDictionary(dic);
  return model;
}
