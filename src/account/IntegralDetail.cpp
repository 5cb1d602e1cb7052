/*
 * Turns one JSON audit item into a plain record, reading the name, score and advice directly and
 * formatting the day from a nested time object.
 */
#include "account/IntegralDetail.h"

#include <nlohmann/json.hpp>

#include "core/widgets/NSStringDate.h"
#include "platform/base/value.h"

IntegralDetail IntegralDetail::fromItem(const Json& item) {
  IntegralDetail detail;
  detail.auditItemName = base::textOf(item, "audit_item_name");
  detail.score = base::intValue(item, "score");
  detail.suggestion = base::textOf(item, "suggestion");
  const Json& time = base::objectOf(item, "audit_time");
  // Without this test an undated item would get a converted day instead of none.
  if (time.contains("time")) {
    detail.auditTime = NSStringDate::converDateWithFormat(base::textOf(time, "time"), "yyyy-MM-dd");
  }
  return detail;
}
