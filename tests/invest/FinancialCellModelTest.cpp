/*
 * Checks the two ways of filling the model behind a product row. The key-value fill copies values
 * as sent into fields named after the server's keys, while the item mapping derives the display
 * fields from one item and the reply around it. They write separate fields, so neither can replace
 * the other. Values stay Json throughout, which is why the tests tell numbers, text and null
 * apart.
 */
#include "invest/FinancialCellModel.h"

#include <gtest/gtest.h>

#include "platform/base/value.h"

namespace {

TEST(FinancialCellModel, ProgressTakesNinetyEightForEveryValueFromNinetyNineUpToAHundred) {
  struct Case {
    Json loanSchedule;
    Json want;
  };
  // The rule covers 99 and above but below 100, and gives the text "98" even for the number 99.99.
  // Values outside that range come back unchanged and in their own type: 98.9 is not rounded, 100
  // stays a number, and text without a number or a null passes through.
  const Case cases[] = {
      {"99.5", "98"}, {"99", "98"},   {99.99, "98"},  {"99.999", "98"}, {"98.9", "98.9"},
      {100, 100},     {"100", "100"}, {"150", "150"}, {"abc", "abc"},   {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FinancialCellModel::progressFor(c.loanSchedule), c.want) << c.loanSchedule.dump();
  }
}

TEST(FinancialCellModel, KeyValueFillKeepsValuesAsSentAndTheIdInBidsId) {
  FinancialCellModel model;
  // The key id is the exception to filling by name: it goes to bidsId as text, while ID is left at
  // 0. A key without a field is ignored.
  model.setValuesForKeysWithDictionary({{"aprStr", "12.00%"},
                                        {"min_invest_amount", 100},
                                        {"period", nullptr},
                                        {"id", "1021"},
                                        {"unknownKey", "ignored"},
                                        {"BootImage", Json::array({"a"})}});
  EXPECT_EQ(model.aprStr, "12.00%");
  EXPECT_EQ(model.min_invest_amount, 100) << "a number stays a number";
  EXPECT_TRUE(model.period.is_null());
  EXPECT_EQ(model.bidsId, "1021");
  EXPECT_EQ(model.ID, 0) << "the fill does not set the display id";
  EXPECT_EQ(model.BootImage, Json::array({"a"}));

  FinancialCellModel untouched;
  // An array or a bare text has no keys to read, so the fill leaves the model as it was and does
  // not throw.
  untouched.setValuesForKeysWithDictionary(Json::array({1, 2}));
  untouched.setValuesForKeysWithDictionary("text");
  EXPECT_TRUE(untouched.bidsId.is_null());
}

TEST(FinancialCellModel, ItemMappingSetsDisplayFieldsFromTheItemAndTheReply) {
  const Json reply = {{"currentTime", "2026-12-14 09:00:00"}};
  const Json item = {{"id", "1021abc"},
                     {"title", "青岚季盈"},
                     {"investmentAmountStr", "86,500.00"},
                     {"aprStr", "12.00%"},
                     {"period_unit", -1},
                     {"period", "1"},
                     {"product_name", "信用标"},
                     {"minInvestAmountStr", "100.00"},
                     {"investExpireTimeStr", "2030-06-30 20:00:00"},
                     {"is_debt", 0},
                     {"user_type", 2},
                     {"loan_schedule", "99.5"}};
  FinancialCellModel home, list;
  // The last argument is true for the product list and false for the home screen; both get the
  // same item, so a difference between the models comes from that flag.
  home.applyItemMapping(item, reply, false);
  list.applyItemMapping(item, reply, true);

  EXPECT_EQ(home.ID, 1021) << "the leading digits of the id";
  EXPECT_EQ(home.title, "青岚季盈");
  // This text and the captions below are fixed by the mapping; they are not in the item.
  EXPECT_EQ(home.detail, "标的详细内容");
  EXPECT_EQ(home.label, "可投金额");
  EXPECT_EQ(home.numberLabel, "86,500.00");
  EXPECT_EQ(home.earningsLabel, "年化收益");
  EXPECT_EQ(home.earningsNumber, "12.00%");
  EXPECT_EQ(home.financial, "投资期限");
  EXPECT_EQ(home.periodUnit, -1);
  EXPECT_EQ(home.financialTime, "1");
  EXPECT_EQ(home.imageLabel, "信用标");
  EXPECT_EQ(home.progressLabel, "100.00");
  EXPECT_EQ(home.progressLabel1, "起投");
  // The time comes from the reply, not from the item, so rows mapped with the same reply share it.
  EXPECT_EQ(home.timeLabel, "2026-12-14 09:00:00");
  EXPECT_EQ(home.startStoptimeLabel, "2030-06-30 20:00:00");
  EXPECT_EQ(home.isDebt, 0);
  EXPECT_EQ(home.progress, "98");
  EXPECT_TRUE(home.user_type.is_null()) << "only the product list copies the borrower kind";
  EXPECT_EQ(list.user_type, 2);
  EXPECT_TRUE(list.aprStr.is_null()) << "the mapping leaves server-key fields to the fill";
}

TEST(FinancialCellModel, IdsReadAsWholeNumbers) {
  struct Case {
    Json id;
    long want;
  };
  // Reading skips leading blanks and stops at the first character that is no digit, so " 77x"
  // gives 77. Text without leading digits gives 0, the same as no id.
  const Case cases[] = {{"1021", 1021}, {1021, 1021}, {" 77x", 77}, {"abc", 0}, {nullptr, 0}, {Json(), 0}};
  for (const auto& c : cases) {
    FinancialCellModel model;
    Json item = Json::object();
    // Both null rows leave the key out, so they test a missing id and not one sent as null.
    if (!c.id.is_null()) item["id"] = c.id;
    model.applyItemMapping(item, Json::object(), false);
    EXPECT_EQ(model.ID, c.want) << c.id.dump();
  }
}

TEST(FinancialCellModel, AMissingKeyLeavesItsFieldEmpty) {
  FinancialCellModel model;
  // Even with an empty item and an empty reply the mapping runs to its end, and the fields it
  // could not find stay null.
  model.applyItemMapping(Json::object(), Json::object(), true);
  EXPECT_TRUE(model.title.is_null());
  EXPECT_TRUE(model.progress.is_null());
  EXPECT_TRUE(model.timeLabel.is_null());
  EXPECT_EQ(base::textOf(model.title), "") << "rows show a missing value as empty text";
}

}  // namespace
