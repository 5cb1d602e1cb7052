/*
 * Declares a borrower record read by key: the personal fields come out as text, while the
 * description entries stay JSON for the caller to walk.
 */
#pragma once

#include <memory>
#include <string>

#include "invest/KeyValueRecord.h"

// The borrower of the loan-information answer ("4002"): the person's data and the loan description
// entries ("describeList").
class CrrditorModel : public KeyValueRecord {
 public:
  CrrditorModel();
  static std::shared_ptr<CrrditorModel> initWithDic(const Json& dic);

  // The keys here repeat those listed in the constructor, so a renamed key must change in both
  // places.
  std::string realName() const { return textForKey("realName"); }
  std::string sex() const { return textForKey("sex"); }
  std::string age() const { return textForKey("age"); }
  std::string education() const { return textForKey("education"); }
  std::string marital() const { return textForKey("marital"); }
  std::string city() const { return textForKey("city"); }
  std::string car() const { return textForKey("car"); }
  std::string hose() const { return textForKey("hose"); }
  const Json& describeList() const { return valueForKey("describeList"); }
};
