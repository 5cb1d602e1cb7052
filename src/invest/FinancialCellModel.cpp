/*
 * Turns a server item into a product record by two separate routes. The key-value fill looks each
 * key up in a table of member pointers and stores the value unchanged; the item mapping picks
 * chosen keys, adds fixed captions and passes the progress through progressFor. Both write into
 * the same record and neither clears it first, so a Json field keeps its earlier value when a
 * later item lacks its key.
 */
#include "invest/FinancialCellModel.h"

#include <map>

#include "platform/base/value.h"

namespace {

using Field = Json FinancialCellModel::*;

// Built once, on the first call, and shared by all records. It lists display fields too, so an
// item key such as "progress" sets the field directly, without progressFor. ID is left out because
// it is a long and cannot be reached through a pointer to a Json member.
const std::map<std::string, Field, std::less<>>& fieldsByKey() {
  static const std::map<std::string, Field, std::less<>> fields = {
      {"amountStr", &FinancialCellModel::amountStr},
      {"aprStr", &FinancialCellModel::aprStr},
      {"bidsId", &FinancialCellModel::bidsId},
      {"investExpireTimeStr", &FinancialCellModel::investExpireTimeStr},
      {"investmentAmountStr", &FinancialCellModel::investmentAmountStr},
      {"investmentAmount", &FinancialCellModel::investmentAmount},
      {"is_debt", &FinancialCellModel::is_debt},
      {"loan_schedule", &FinancialCellModel::loan_schedule},
      {"minInvestAmountStr", &FinancialCellModel::minInvestAmountStr},
      {"no", &FinancialCellModel::no},
      {"period", &FinancialCellModel::period},
      {"period_unit", &FinancialCellModel::period_unit},
      {"product_name", &FinancialCellModel::product_name},
      {"status", &FinancialCellModel::status},
      {"strStatus", &FinancialCellModel::strStatus},
      {"user_type", &FinancialCellModel::user_type},
      {"min_invest_amount", &FinancialCellModel::min_invest_amount},
      {"title", &FinancialCellModel::title},
      {"detail", &FinancialCellModel::detail},
      {"label", &FinancialCellModel::label},
      {"numberLabel", &FinancialCellModel::numberLabel},
      {"earningsLabel", &FinancialCellModel::earningsLabel},
      {"earningsNumber", &FinancialCellModel::earningsNumber},
      {"financial", &FinancialCellModel::financial},
      {"periodUnit", &FinancialCellModel::periodUnit},
      {"financialTime", &FinancialCellModel::financialTime},
      {"isDebt", &FinancialCellModel::isDebt},
      {"image", &FinancialCellModel::image},
      {"imageLabel", &FinancialCellModel::imageLabel},
      {"progress", &FinancialCellModel::progress},
      {"progressLabel", &FinancialCellModel::progressLabel},
      {"progressLabel1", &FinancialCellModel::progressLabel1},
      {"imageTime", &FinancialCellModel::imageTime},
      {"timeLabel", &FinancialCellModel::timeLabel},
      {"startStoptimeLabel", &FinancialCellModel::startStoptimeLabel},
      {"BootImage", &FinancialCellModel::BootImage},
      {"BootImageUrl", &FinancialCellModel::BootImageUrl},
  };
  return fields;
}

// A key the item lacks leaves the field as it was (empty on a new record).
void copyIfPresent(Json& field, const Json& item, const char* key) {
  // The test must come first: reading a missing key with [] on a const Json is undefined. A key
  // present with null passes it and overwrites the field with null.
  if (item.contains(key)) field = item[key];
}

}  // namespace

void FinancialCellModel::setValuesForKeysWithDictionary(const Json& item) {
  if (!item.is_object()) return;
  for (const auto& [key, value] : item.items()) {
    // The match is case-sensitive, so "id" does not stop here: it falls through to
    // setValueForUndefinedKey and ends in bidsId.
    if (key == "ID") {
      ID = base::intValue(value);
    } else if (auto it = fieldsByKey().find(key); it != fieldsByKey().end()) {
      this->*(it->second) = value;
    } else {
      setValueForUndefinedKey(value, key);
    }
  }
}

void FinancialCellModel::setValueForUndefinedKey(const Json& value, std::string_view key) {
  if (key == "id") bidsId = value;
}

void FinancialCellModel::applyItemMapping(const Json& item, const Json& reply, bool withUserType) {
  if (!item.is_object()) return;
  copyIfPresent(title, item, "title");
  detail = "标的详细内容";
  label = "可投金额";
  copyIfPresent(numberLabel, item, "investmentAmountStr");
  earningsLabel = "年化收益";
  copyIfPresent(earningsNumber, item, "aprStr");
  financial = "投资期限";
  copyIfPresent(periodUnit, item, "period_unit");
  copyIfPresent(financialTime, item, "period");
  copyIfPresent(imageLabel, item, "product_name");
  copyIfPresent(progressLabel, item, "minInvestAmountStr");
  progressLabel1 = "起投";
  if (reply.is_object()) copyIfPresent(timeLabel, reply, "currentTime");
  copyIfPresent(startStoptimeLabel, item, "investExpireTimeStr");
  copyIfPresent(isDebt, item, "is_debt");
  // Here "id" goes to ID, not to bidsId as in the key-value fill, and the field is assigned on
  // each call, even when the item has no "id".
  ID = base::intValue(item, "id");
  if (withUserType) copyIfPresent(user_type, item, "user_type");
  if (item.contains("loan_schedule")) progress = progressFor(item["loan_schedule"]);
}

Json FinancialCellModel::progressFor(const Json& loanSchedule) {
  // Single precision on purpose: the threshold is stated for a float reading of the value.
  const float value = base::floatValue(loanSchedule);
  // 99 and 99.5 both give the text "98", while 98.7 and 100 come back in the form they were sent.
  if (value >= 99.0f && value < 100.0f) return "98";
  return loanSchedule;
}
