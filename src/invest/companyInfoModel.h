#pragma once

#include <memory>
#include <string>

#include "invest/KeyValueRecord.h"

// The borrowing company of the loan-information answer ("4002", under "companyInfo"). The business
// licence number stands beside "companyInfo" in the answer, so the host sets it on its own.
class companyInfoModel : public KeyValueRecord {
 public:
  companyInfoModel();
  static std::shared_ptr<companyInfoModel> initWithDic(const Json& dic);

  std::string company_name() const { return textForKey("company_name"); }
  std::string company_address() const { return textForKey("company_address"); }
  std::string company_area() const { return textForKey("company_area"); }
  std::string company_legal_person() const { return textForKey("company_legal_person"); }
  std::string foundingTimeStr() const { return textForKey("foundingTimeStr"); }
  std::string busiCode() const { return textForKey("busiCode"); }
  const Json& registered_capital() const { return valueForKey("registered_capital"); }

  void setBusiCode(const Json& busiCode) { setValueForKey(busiCode, "busiCode"); }
};
