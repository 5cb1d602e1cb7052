/*
 * Builds a record from a JSON object by reading four keys, passing the operation on unchecked, so
 * code that displays it must handle unknown kinds.
 */
#include "account/QuendalModel.h"

#include "platform/base/value.h"

std::shared_ptr<QuendalModel> QuendalModel::QuendalModelWithDictionary(const Json& dictionary) {
  auto model = std::make_shared<QuendalModel>();
  model->operation = base::intValue(dictionary, "operation");
  model->score = base::intValue(dictionary, "score");
  model->time = base::textOf(dictionary, "time");
  model->summary = base::textOf(dictionary, "summary");
  return model;
}
