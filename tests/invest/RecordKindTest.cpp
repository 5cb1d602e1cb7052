/*
 * Checks how the raw JSON of a record becomes the texts, ids and state of a list row, mostly
 * through tables of input and wanted result. RecordText is tested on single values: dates, amounts
 * and bid numbers. recordStatusText words a status according to the record's kind, and
 * recordRowFromItem builds a whole row, the kind deciding which keys are read. In these cases
 * missing or unusable values give an empty text or count as 0 instead of failing. No test here
 * opens a screen or sends a request.
 */
#include "invest/RecordKind.h"

#include <gtest/gtest.h>

#include "invest/LookAllRecordCell.h"
#include "support/ManualClockTest.h"

namespace {

class RecordKindTest : public support::ManualClockTest {};

// 1798423200000 is 02:00 UTC on 28 December 2026, and 1798731000000 is 15:30 UTC on the 31st, or
// 23:30 in UTC+8. Both days lie in the Sunday-based week that holds 1 January 2027, so a
// week-based year would print 2027 for them. The milliseconds may come as a number or as text.
TEST_F(RecordKindTest, DatesUseTheCalendarYearAndMissingDatesStayEmpty) {
  struct Case {
    const char* name;
    Json object;
    const char* want;
  } cases[] = {
      {"late December", {{"time", 1798423200000}}, "2026-12-28"},
      {"New Year's Eve", {{"time", 1798731000000}}, "2026-12-31"},
      {"a text of milliseconds", {{"time", "1798423200000"}}, "2026-12-28"},
      {"null object", Json(), ""},
      {"object without time", Json::object(), ""},
      {"null time", {{"time", nullptr}}, ""},
      {"time of the wrong kind", {{"time", Json::array()}}, ""},
      {"not an object", "1798423200000", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordText::dateOf(c.object), c.want) << c.name;
}

TEST_F(RecordKindTest, AmountStillToReceiveIsWorkedOutInDoublePrecision) {
  struct Case {
    Json due;
    Json received;
    const char* want;
  } cases[] = {
      {"1200.50", "200.25", "￥1000.25"},
      {1000, 250.5, "￥749.50"},
      {"10", "15", "￥-5.00"},
      // Beyond a single-precision float's 24 bits the cents would be lost.
      {"16777217.01", "0", "￥16777217.01"},
      {nullptr, "3", "￥-3.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordText::remainingAmount(c.due, c.received), c.want) << c.due;
}

// One whole character is dropped, not one byte, as the case with a Chinese first character shows.
// Then a decimal number is read up to the first character that does not fit: "Q 12x" gives 12,
// "Q00045" gives 45, and "QL1234" gives 0 because an L is left in front. A bid number sent as a
// JSON number gives 0 as well.
TEST_F(RecordKindTest, BorrowIdIsTheNumberAfterTheFirstCharacterOfTheBidNumber) {
  struct Case {
    Json bidNo;
    long want;
  } cases[] = {{"Q1234", 1234}, {"QL1234", 0}, {"Q", 0},    {"", 0},          {nullptr, 0},
               {1234, 0},       {"Q 12x", 12}, {"Q-7", -7}, {"青1234", 1234}, {"Q00045", 45}};
  for (const auto& c : cases) EXPECT_EQ(RecordText::borrowIdOf(c.bidNo), c.want) << c.bidNo;
}

// The same status means different things by kind: 3 is a success for kTranslateYou but a payment
// still due for kTranslateMe. Where a kind has no words for a status, such as 2 for kDoingMoney or
// 4 for kTranslateMe, the text is empty. kByKind[0] also reads status1, but only a status of 1
// lets it count in these cases: 0 with status1 1 is still expired.
TEST_F(RecordKindTest, StatusTextsByKind) {
  struct Case {
    RecordKind kind;
    long status;
    long status1;
    const char* want;
  } cases[] = {
      {RecordKinds::kWaitMoney, 0, 0, "已过期"},    {RecordKinds::kWaitMoney, -3, 0, "已过期"},
      {RecordKinds::kWaitMoney, 1, 0, "正常"},      {RecordKinds::kWaitMoney, 7, 0, "正常"},
      {RecordKinds::kByKind[1], 0, 0, "待放款"},    {RecordKinds::kDoingMoney, 0, 0, "正常"},
      {RecordKinds::kDoingMoney, 1, 0, "转让中"},   {RecordKinds::kDoingMoney, -1, 0, "已转让出"},
      {RecordKinds::kDoingMoney, 2, 0, ""},         {RecordKinds::kAlreadyMoney, 0, 0, "成功"},
      {RecordKinds::kTranslateYou, 0, 0, "转让中"}, {RecordKinds::kTranslateYou, 1, 0, "转让中"},
      {RecordKinds::kTranslateYou, 2, 0, "转让中"}, {RecordKinds::kTranslateYou, 4, 0, "转让中"},
      {RecordKinds::kTranslateYou, 3, 0, "成功"},   {RecordKinds::kTranslateYou, -1, 0, "失败"},
      {RecordKinds::kTranslateYou, -2, 0, "失败"},  {RecordKinds::kTranslateMe, -1, 0, "失败"},
      {RecordKinds::kTranslateMe, 0, 0, "竞拍中"},  {RecordKinds::kTranslateMe, 1, 0, "成功"},
      {RecordKinds::kTranslateMe, 2, 0, "待接受"},  {RecordKinds::kTranslateMe, 3, 0, "待付款"},
      {RecordKinds::kTranslateMe, 4, 0, ""},        {RecordKinds::kByKind[0], 0, 1, "已过期"},
      {RecordKinds::kByKind[0], 1, -1, "已转让"},   {RecordKinds::kByKind[0], 1, 1, "转让中"},
      {RecordKinds::kByKind[0], 1, 0, "正常"},
  };
  for (const auto& c : cases) {
    // A fresh model for each case keeps one case's status from reaching the next.
    LookAllRecordModel model;
    model.status = c.status;
    model.status1 = c.status1;
    EXPECT_EQ(recordStatusText(c.kind, model), c.want) << c.kind.opt << " " << c.status << "/" << c.status1;
  }
}

TEST_F(RecordKindTest, ItemsBecomeRowsWithTheirOwnIds) {
  // bid_id and id differ on purpose: for this kind the row id comes from bid_id and the investment
  // id from id. The remaining amount is 1000 - 250.5 = 749.50, although one value is a number and
  // the other a text.
  const Json repaying = {{"id", 7000},
                         {"bid_id", "1021"},
                         {"title", "青岚季盈"},
                         {"transfer_status", 0},
                         {"is_debt", "1"},
                         {"receiving_amount", 1000},
                         {"has_received_amount", "250.5"},
                         {"repayment_time", {{"time", 1798423200000}}}};
  RecordRow row = recordRowFromItem(RecordKinds::kDoingMoney, repaying);
  EXPECT_EQ(row.model.titleName, "青岚季盈");
  EXPECT_EQ(row.model.investAmount, "1000") << "amounts are shown as received";
  EXPECT_EQ(row.model.investAmount1, "￥749.50");
  EXPECT_EQ(row.model.time, "2026-12-28");
  EXPECT_EQ(row.rowIdValue(), 1021);
  EXPECT_EQ(row.investIdValue(), 7000);
  EXPECT_EQ(row.isBebt, "1");
  EXPECT_TRUE(row.offersTransfer());

  row =
      recordRowFromItem(RecordKinds::kDoingMoney, Json{{"transfer_status", 0}, {"repayment_time", nullptr}});
  EXPECT_FALSE(row.offersTransfer()) << "a missing is_debt reads as 0";
  EXPECT_EQ(row.model.time, "");
  EXPECT_EQ(row.rowIdValue(), 0);

  // A null transaction_time gives a single space, while an absent key gives an empty text; the two
  // must not be merged.
  struct DateCase {
    const char* name;
    Json item;
    const char* want;
  } bought[] = {
      {"no transaction yet", {{"transaction_time", nullptr}}, " "},
      {"a transaction", {{"transaction_time", {{"time", 1798423200000}}}}, "2026-12-28"},
      {"no key at all", Json::object(), ""},
  };
  for (const auto& c : bought) {
    EXPECT_EQ(recordRowFromItem(RecordKinds::kTranslateMe, c.item).model.time, c.want) << c.name;
  }

  // For kTranslateMe the row id is read from transer_id, spelt like that in the answer, and id is
  // passed over. kTranslateYou does the reverse with the same two keys, so 501 and 9 tell them
  // apart.
  row = recordRowFromItem(RecordKinds::kTranslateMe, Json{{"transer_id", 501},
                                                          {"id", 9},
                                                          {"bid_no", "Q988"},
                                                          {"transfer_price", "5120.00"},
                                                          {"transfer_title", "债权"},
                                                          {"status", "2"}});
  EXPECT_EQ(row.rowIdValue(), 501);
  EXPECT_EQ(row.borrowId, 988);
  EXPECT_EQ(row.model.status, 2);
  EXPECT_EQ(recordRowFromItem(RecordKinds::kTranslateYou, Json{{"transer_id", 501}, {"id", 9}}).rowIdValue(),
            9);

  // A repaid record has no state of its own and an awaiting one no date.
  row =
      recordRowFromItem(RecordKinds::kAlreadyMoney, Json{{"status", 3}, {"time", {{"time", 1798423200000}}}});
  // The item does carry a status of 3 and a date, so the 0 and the empty text show that both are
  // ignored for this kind.
  EXPECT_EQ(row.model.status, 0);
  EXPECT_EQ(row.model.time, "");
  row = recordRowFromItem(RecordKinds::kWaitMoney, Json{{"status", 1}, {"time", {{"time", 1798423200000}}}});
  EXPECT_EQ(row.model.time, "");
  EXPECT_EQ(row.model.status, 1);
}

// The result is a position in kByKind, with -1 for an unknown or empty code, so it must be checked
// before it is used as an index.
TEST_F(RecordKindTest, KindCodesFindTheirMenuRows) {
  EXPECT_EQ(RecordKinds::byKindIndexOf("40"), 0);
  EXPECT_EQ(RecordKinds::byKindIndexOf("53"), 5);
  EXPECT_EQ(RecordKinds::byKindIndexOf("43"), -1);
  EXPECT_EQ(RecordKinds::byKindIndexOf(""), -1);
}

}  // namespace
