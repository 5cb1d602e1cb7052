#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

// One loan product as the product lists show it. Server-key fields carry the item's values exactly as
// sent (a number stays a number, a null stays null) and are set only by the key-value fill; display
// fields are set by the item mapping from chosen keys and fixed captions. Rows read every field through
// the value readers, so a missing or null value shows as empty text or 0.
class FinancialCellModel {
 public:
  // Server-key fields.
  Json amountStr;
  Json aprStr;
  Json bidsId;  // the item's "id", through the undefined-key rule
  Json investExpireTimeStr;
  Json investmentAmountStr;
  Json investmentAmount;
  Json is_debt;
  Json loan_schedule;
  Json minInvestAmountStr;
  Json no;
  Json period;
  Json period_unit;
  Json product_name;
  Json status;
  Json strStatus;
  Json user_type;
  Json min_invest_amount;

  // Display fields.
  long ID = 0;
  Json title;
  Json detail;
  Json label;
  Json numberLabel;
  Json earningsLabel;
  Json earningsNumber;
  Json financial;
  Json periodUnit;
  Json financialTime;
  Json isDebt;
  Json image;
  Json imageLabel;
  Json progress;
  Json progressLabel;
  Json progressLabel1;
  Json imageTime;
  Json timeLabel;
  Json startStoptimeLabel;
  Json BootImage;
  Json BootImageUrl;

  // Key-value fill: every key of `item` that names a field sets it with the value as sent; any other key
  // goes to setValueForUndefinedKey. Anything but an object sets nothing.
  void setValuesForKeysWithDictionary(const Json& item);
  // Keeps "id" in bidsId; every other unknown key is ignored, so new server keys never fail the fill.
  void setValueForUndefinedKey(const Json& value, std::string_view key);

  // The item mapping of the lists: display fields from `item` and the reply's "currentTime". The product
  // list also copies "user_type" (`withUserType`).
  void applyItemMapping(const Json& item, const Json& reply, bool withUserType);

  // The funding progress to show for a "loan_schedule": a product at 99.x per cent is not shown as done
  // or rounded up to 100, so anything from 99 up to (not including) 100 reads "98"; every other value
  // is kept as sent.
  static Json progressFor(const Json& loanSchedule);
};
