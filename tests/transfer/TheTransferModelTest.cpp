/*
 * Checks how a claim is read from one JSON item of a list: ids and states become whole numbers,
 * texts stay as they were sent, and the repayment date decides whether the claim counts as repaid.
 * Items with missing, null or mistyped fields must still give a usable model.
 */
#include "transfer/TheTransferModel.h"

#include <gtest/gtest.h>

namespace {

TEST(TheTransferModel, IdsAndStatesReadAsWholeNumbersWhateverTheirForm) {
  struct Case {
    Json item;
    std::int64_t id;
    std::int64_t status;
  };
  // Digits in a text and real numbers give the same value, and a sign is kept. Null, a missing
  // field, a text such as "abc" and even an array in place of the object all fall back to 0.
  const Case cases[] = {
      {{{"id", "123"}, {"status", "3"}}, 123, 3},     {{{"id", 123}, {"status", 3}}, 123, 3},
      {{{"id", nullptr}, {"status", nullptr}}, 0, 0}, {Json::object(), 0, 0},
      {{{"id", "abc"}, {"status", "-1"}}, 0, -1},     {Json::array(), 0, 0},
  };
  for (const auto& c : cases) {
    const auto model = TheTransferModel::fromItem(c.item);
    EXPECT_EQ(model.ID, c.id) << c.item.dump();
    EXPECT_EQ(model.status, c.status) << c.item.dump();
  }
}

TEST(TheTransferModel, TextsAndTheLoanIdAreKeptAsSent) {
  const auto model = TheTransferModel::fromItem({{"title", "青岚季盈 债权"},
                                                 {"transferPriceStr", "5,120.00"},
                                                 {"debtAmountStr", "5,286.40"},
                                                 {"repaymentTimeStr", "2027-01-15"},
                                                 {"aprStr", "12.00%"},
                                                 {"endTimeStr", "2030-01-10 18:00:00"},
                                                 {"currentTime", "2026-12-14 09:00:00"},
                                                 {"borrowId", 988}});
  EXPECT_EQ(model.title, "青岚季盈 债权");
  EXPECT_EQ(model.transferPriceStr, "5,120.00");
  EXPECT_EQ(model.debtAmountStr, "5,286.40");
  EXPECT_EQ(model.aprStr, "12.00%");
  EXPECT_EQ(model.endTimeStr, "2030-01-10 18:00:00");
  EXPECT_EQ(model.currentTime, "2026-12-14 09:00:00");
  EXPECT_EQ(model.borrowId, 988) << "a number stays a number";
  EXPECT_FALSE(model.isRepaid());
}

TEST(TheTransferModel, AnEmptyOrMissingRepaymentDateMeansRepaid) {
  EXPECT_TRUE(TheTransferModel::fromItem({{"repaymentTimeStr", ""}}).isRepaid());
  EXPECT_TRUE(TheTransferModel::fromItem(Json::object()).isRepaid());
  EXPECT_TRUE(TheTransferModel::fromItem({{"repaymentTimeStr", nullptr}}).isRepaid());
  // The date lies years before the others used here and still does not mean repaid: only its
  // absence does, no comparison with today.
  EXPECT_FALSE(TheTransferModel::fromItem({{"repaymentTimeStr", "2016-05-01"}}).isRepaid());
}

}  // namespace
