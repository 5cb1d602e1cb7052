/*
 * Checks how the page for money now invested draws its corpus figure: the figure in red, the unit
 * "元" after it in dark text, right aligned. The figure is shown as the text it was given, without
 * rounding or grouping.
 */
#include "account/NowInvestMoneyVCtr.h"

#include <gtest/gtest.h>

#include "account/MemberLook.h"
#include "user/UserScreenFixture.h"

namespace {

class NowInvestMoneyVCtrTest : public support::UserScreenFixture {};

TEST_F(NowInvestMoneyVCtrTest, FiguresAreRedAndTheUnitIsDarkWhateverTheFigure) {
  struct Case {
    const char* figure;
    const char* shown;
  };
  const Case cases[] = {{"0", "0元"}, {"", "元"}, {"123456789012.345", "123456789012.345元"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure);
    auto page = NowInvestMoneyVCtr::create();
    page->setReceive_corpus(c.figure);
    page->setReceive_interest("1");
    present(page);
    const auto& text = page->corpusLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), c.shown);
    // The unit is there even for an empty figure, so the length is at least 1 and the subtraction
    // cannot wrap. "0元" gives last = 1 with the figure at 0; "元" gives last = 0 and no figure to
    // check.
    const std::size_t last = text->length() - 1;
    EXPECT_EQ(text->attributesAt(last).color, MemberLook::textColor());
    if (last > 0) {
      EXPECT_EQ(text->attributesAt(0).color, MemberLook::brandRed());
      EXPECT_EQ(text->attributesAt(last - 1).color, MemberLook::brandRed());
    }
    EXPECT_EQ(page->corpusLabel()->textAlignment(), ui::TextAlignment::right);
    EXPECT_EQ(page->corpusLabel()->frame().width(), 175);
    EXPECT_EQ(page->title(), "在投资金");
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

}  // namespace
