#include "account/IncomeAndPayModel.h"

#include "platform/base/Clock.h"
#include "platform/base/value.h"

std::shared_ptr<IncomeAndPayModel> IncomeAndPayModel::IncomeAndPayModelWithDic(const Json& record) {
  auto model = std::make_shared<IncomeAndPayModel>();
  model->summary_ = base::textOf(record, "summary");
  model->amount_ = base::textOf(record, "amount");
  // The calendar year: the week-based one would date the last days of December a year ahead.
  model->time_ =
      base::formatDate(base::doubleValue(base::objectOf(record, "time"), "time") / 1000.0, "yyyy-MM-dd");
  model->type_ = static_cast<long>(base::integerValue(record, "type"));
  return model;
}
