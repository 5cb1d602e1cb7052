/*
 * Reads six values from the top level of the answer into a new object; the keys are spelled
 * exactly like the fields, mixed styles included.
 */
#include "account/CreditLevel.h"

#include "platform/base/value.h"

std::shared_ptr<CreditLevel> CreditLevel::CreditLevelWithDic(const Json& dic) {
  auto level = std::make_shared<CreditLevel>();
  level->creditScore = base::textOf(dic, "creditScore");
  level->audit_score = base::textOf(dic, "audit_score");
  level->repayment_score = base::textOf(dic, "repayment_score");
  level->loan_score = base::textOf(dic, "loan_score");
  level->invest_score = base::textOf(dic, "invest_score");
  level->overdue_score = base::textOf(dic, "overdue_score");
  return level;
}
