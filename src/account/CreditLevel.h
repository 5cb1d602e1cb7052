#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"

// The user's credit points as the server reports them ("112"), each value the text of its key; a
// missing key reads as empty text.
struct CreditLevel {
  std::string creditScore;
  std::string audit_score;
  std::string repayment_score;
  std::string loan_score;
  std::string invest_score;
  std::string overdue_score;

  static std::shared_ptr<CreditLevel> CreditLevelWithDic(const Json& dic);
};
