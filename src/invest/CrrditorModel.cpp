/*
 * Names the nine keys of a borrower record and fills a new record from the answer's JSON
 * dictionary.
 */
#include "invest/CrrditorModel.h"

CrrditorModel::CrrditorModel()
    : KeyValueRecord(
          {"realName", "sex", "age", "education", "marital", "city", "car", "hose", "describeList"}) {}

std::shared_ptr<CrrditorModel> CrrditorModel::initWithDic(const Json& dic) {
  auto model = std::make_shared<CrrditorModel>();
  model->setValuesForKeysWithDictionary(dic);
  return model;
}
