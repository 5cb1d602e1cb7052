/*
 * Turns one item of a record answer into a row, and writes that row into a table cell. The kind's
 * shape picks the JSON keys, the caption and the status wording. recordRowFromItem fills the model
 * and the ids a tap needs; fillRecordCell later reads the model and takes the wording from
 * recordStatusText. The status number comes from different keys and has a different meaning from
 * shape to shape, so a row must be drawn with the kind it was built with.
 */
#include "invest/RecordKind.h"

#include <cstdio>

#include "invest/LookAllRecordCell.h"
#include "platform/base/Clock.h"
#include "platform/base/value.h"

namespace {

const ui::Color kAmountRed = ui::Color::rgb255(191, 46, 46);

// The three shapes without a case of their own (awaiting loan, repaying, repaid) share the default
// caption.
const char* captionOf(RecordKind::Shape shape) {
  switch (shape) {
    case RecordKind::Shape::allInvestments:
      return "本金";
    case RecordKind::Shape::claimOffered:
      return "转让价";
    case RecordKind::Shape::claimBought:
      return "成交价";
    default:
      return "本息";
  }
}

// The length in bytes of the UTF-8 character that starts with `lead`.
std::size_t characterLength(unsigned char lead) {
  // The tests count the leading one bits of the byte. For 0xE5, masking with 0xF0 leaves 0xE0, so
  // the character takes 3 bytes.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A continuation byte or an invalid lead counts as one byte, so the result is at least 1.
  return 1;
}

}  // namespace

namespace RecordKinds {

// Compares the text of the codes, not the pointers. The index also fits kByKindTitles as long as
// both arrays keep the same order.
int byKindIndexOf(std::string_view opt) {
  for (int i = 0; i < static_cast<int>(std::size(kByKind)); ++i)
    if (opt == kByKind[i].opt) return i;
  return -1;
}

}  // namespace RecordKinds

long RecordRow::rowIdValue() const {
  return static_cast<long>(base::integerValue(rowId));
}

long RecordRow::investIdValue() const {
  return static_cast<long>(base::integerValue(investId));
}

namespace RecordText {

std::string dateOf(const Json& timeObject) {
  const Json& object = base::objectOf(timeObject);
  const auto time = object.find("time");
  if (time == object.end() || !(time->is_number() || time->is_string())) return "";
  const std::string text = base::textOf(*time);
  if (text.empty()) return "";
  // The server counts milliseconds and formatDate is given seconds: 1500000000000 becomes
  // 1500000000.0.
  return base::formatDate(base::doubleValue(*time) / 1000.0, "yyyy-MM-dd");
}

std::string remainingAmount(const Json& due, const Json& received) {
  char text[64];
  // For 1000.5 due and 200.25 received the text is "￥800.25"; more received than due gives a
  // negative amount. The size argument cuts an extreme amount short instead of letting it run past
  // the buffer.
  std::snprintf(text, sizeof text, "￥%.2f", base::doubleValue(due) - base::doubleValue(received));
  return text;
}

long borrowIdOf(const Json& bidNo) {
  // get_ref throws on a value that is not a string, so this test has to come first. A number or a
  // null therefore gives 0.
  if (!bidNo.is_string()) return 0;
  const std::string& text = bidNo.get_ref<const std::string&>();
  if (text.empty()) return 0;
  // The first character is skipped by its byte length, so a Chinese prefix is not cut in half:
  // "借88" is 5 bytes, the first character takes 3, and "88" is read.
  const std::size_t first = characterLength(static_cast<unsigned char>(text[0]));
  if (first >= text.size()) return 0;
  return static_cast<long>(base::integerValue(Json(text.substr(first))));
}

}  // namespace RecordText

RecordRow recordRowFromItem(const RecordKind& kind, const Json& item) {
  using Shape = RecordKind::Shape;
  RecordRow row;
  LookAllRecordModel& model = row.model;
  // Copies one member out of the item. An absent key comes back as a null Json, just like a member
  // that is null.
  auto member = [&item](const char* key) -> Json {
    const Json& object = base::objectOf(item);
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
  };
  // Claims carry title, price and status under keys both claim shapes share, so these are read
  // once here. Their row id has a different key in each shape and is set in the switch.
  if (kind.isClaim()) {
    model.titleName = base::textOf(item, "transfer_title");
    model.investAmount = base::textOf(item, "transfer_price");
    model.status = base::intValue(item, "status");
    row.borrowId = RecordText::borrowIdOf(member("bid_no"));
  } else {
    model.titleName = base::textOf(item, "title");
    row.rowId = member("bid_id");
  }
  switch (kind.shape) {
    case Shape::allInvestments:
      model.time = RecordText::dateOf(member("time"));
      model.investAmount = base::textOf(item, "invest_amount");
      model.status = base::intValue(item, "status");
      model.status1 = base::intValue(item, "transfer_status");
      break;
    case Shape::awaitingLoan:
      // The answer carries no date for an investment still waiting for its loan.
      model.investAmount = base::textOf(item, "receiving_amount");
      model.status = base::intValue(item, "status");
      break;
    case Shape::repaying:
      model.time = RecordText::dateOf(member("repayment_time"));
      model.investAmount = base::textOf(item, "receiving_amount");
      // Here the status is the transfer state, not the item's "status". RecordRow::offersTransfer
      // relies on it being 0 for a claim still held.
      model.status = base::intValue(item, "transfer_status");
      model.investAmount1 =
          RecordText::remainingAmount(member("receiving_amount"), member("has_received_amount"));
      row.investId = member("id");
      // Kept as text because offersTransfer compares it with "0".
      row.isBebt = std::to_string(base::intValue(item, "is_debt"));
      break;
    case Shape::repaid:
      model.time = RecordText::dateOf(member("last_repay_time"));
      model.investAmount = base::textOf(item, "receiving_amount");
      break;
    case Shape::claimOffered:
      model.time = RecordText::dateOf(member("time"));
      row.rowId = member("id");
      break;
    case Shape::claimBought: {
      // A null `when` may mean a null member or no member at all. The contains test tells them
      // apart: a null member gives the single blank, a missing one goes through dateOf and gives
      // the empty text.
      const Json when = member("transaction_time");
      // A claim still being bought has no transaction yet: its date is one blank.
      model.time = when.is_null() && base::objectOf(item).contains("transaction_time")
                       ? " "
                       : RecordText::dateOf(when);
      row.rowId = member("transer_id");
      break;
    }
  }
  return row;
}

std::string recordStatusText(const RecordKind& kind, const LookAllRecordModel& model) {
  using Shape = RecordKind::Shape;
  const long status = model.status;
  switch (kind.shape) {
    case Shape::allInvestments:
      // Expiry is tested before the transfer state, so status 0 with status1 1 reads "已过期", not
      // "转让中".
      if (status < 1) return "已过期";
      if (model.status1 == -1) return "已转让";
      if (model.status1 == 1) return "转让中";
      return "正常";
    case Shape::awaitingLoan:
      // A fixed kind ignores the number; the same shape with byState words it from the status.
      if (kind.status == RecordKind::Status::fixed) return "待放款";
      return status < 1 ? "已过期" : "正常";
    case Shape::repaying:
      if (status == 0) return "正常";
      if (status == 1) return "转让中";
      if (status == -1) return "已转让出";
      return "";
    case Shape::repaid:
      return "成功";
    case Shape::claimOffered:
      // Any negative number is a failure, 3 a success, and the rest, such as 0 or 1, still in
      // transfer. In a bought claim below, 3 means something else.
      if (status < 0) return "失败";
      return status == 3 ? "成功" : "转让中";
    case Shape::claimBought:
      switch (status) {
        case -1:
          return "失败";
        case 0:
          return "竞拍中";
        case 1:
          return "成功";
        case 2:
          return "待接受";
        case 3:
          return "待付款";
        default:
          return "";
      }
  }
  // Every shape returns inside the switch; this covers a value outside the enumeration.
  return "";
}

void fillRecordCell(const RecordKind& kind, const RecordRow& row, LookAllRecordCell& cell) {
  const LookAllRecordModel& model = row.model;
  cell.titleName()->setText(model.titleName);
  cell.investTime()->setText(model.time);
  cell.invest()->setText(captionOf(kind.shape));
  cell.account()->setText("￥" + model.investAmount);
  cell.account()->setTextColor(kAmountRed);
  cell.category()->setText(recordStatusText(kind, model));
  const bool repaying = kind.shape == RecordKind::Shape::repaying;
  // A reused row may come from another list of the same table; only the repaying rows use these two.
  cell.invest1()->setText(repaying ? "应收" : "");
  cell.account1()->setText(repaying ? model.investAmount1 : "");
  cell.setNeedsLayout();
}
