/*
 * Checks the font sizes within the two styled labels of a claim's header after a model is set and
 * the header is laid out.
 */
#include "transfer/TheTransfer.h"

#include <gtest/gtest.h>

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "transfer/TheTransferDetailModel.h"

namespace {

TEST(TheTransfer, RateTakesThreeSizesAndTheDateTheLargerOneFromTheLastSpace) {
  TheTransferDetailModel model;
  model.apr = "12.5";
  auto header = TheTransfer::create();
  header->setFrame(ui::Rect(0, 0, 320, 240));
  header->setModel(model);
  header->layoutIfNeeded();
  const auto& rate = header->label1()->attributedText();
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->string(), "年化12.5");
  // In "年化12.5" the label takes positions 0 and 1, the whole part starts at 2 and the decimal
  // digit is at 5.
  EXPECT_EQ(rate->attributesAt(0).font->pointSize(), 30);
  EXPECT_EQ(rate->attributesAt(2).font->pointSize(), 100);
  EXPECT_EQ(rate->attributesAt(5).font->pointSize(), 50);
  const auto& date = header->label2()->attributedText();
  ASSERT_TRUE(date);
  // The model has no date, so the text ends in three spaces at 3 to 5, and the larger size starts
  // at the last.
  EXPECT_EQ(date->string(), "还款日   ");
  EXPECT_EQ(date->attributesAt(4).font->pointSize(), 17);
  EXPECT_EQ(date->attributesAt(5).font->pointSize(), 24);
}

}  // namespace
