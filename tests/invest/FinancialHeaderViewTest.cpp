/*
 * Checks how the header turns a rate, a unit and a term into two attributed labels: setModel takes
 * a Detail, then the tests read label1 and label2 back and probe the font at chosen positions.
 */
#include "invest/FinancialHeaderView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/AppTest.h"
#include "platform/ui/text/Font.h"

namespace {

using FinancialHeaderViewTest = ::testing::AppTest;

// Has no constructors, so the cases can brace-initialise it in the order apr, unit, term.
struct Detail {
  std::string apr;
  Json unit;
  std::string term;
  std::string aprStr() const { return apr; }
  const Json& periodUnit() const { return unit; }
  std::string period() const { return term; }
};

TEST_F(FinancialHeaderViewTest, RateAndTermWithTheirFiguresEnlarged) {
  struct Case {
    Detail detail;
    const char* rate;
    const char* term;
  };
  // The unit may be a number or text: -1 gives 年, 0 gives 月, and both 1 and "2" give 天.
  const Case cases[] = {{{"12%", -1, "1"}, "年化12%", "期限1年"},
                        {{"9.6%", 0, "6"}, "年化9.6%", "期限6月"},
                        {{"10%", 1, "30"}, "年化10%", "期限30天"},
                        {{"10%", "2", "45"}, "年化10%", "期限45天"}};
  for (const auto& c : cases) {
    auto header = FinancialHeaderView::create(ui::Rect(0, 0, 320, 240));
    header->setModel(c.detail);
    const auto& rate = *header->label1()->attributedText();
    const auto& term = *header->label2()->attributedText();
    EXPECT_EQ(rate.string(), c.rate);
    EXPECT_EQ(term.string(), c.term);
    EXPECT_EQ(rate.attributesAt(0).font, ui::Font::systemFontOfSize(30));
    // Positions count characters, not bytes: 年化 fills 0 and 1, so 2 is the first figure and the
    // last position is the percent sign.
    EXPECT_EQ(rate.attributesAt(2).font, ui::Font::systemFontOfSize(100));
    EXPECT_EQ(rate.attributesAt(rate.length() - 1).font, ui::Font::systemFontOfSize(30));
    EXPECT_EQ(term.attributesAt(2).font, ui::Font::systemFontOfSize(30));
    EXPECT_EQ(term.attributesAt(term.length() - 1).font, ui::Font::systemFontOfSize(15));
  }
}

TEST_F(FinancialHeaderViewTest, EmptyRateLeavesTheCaptionInTheBaseFont) {
  auto header = FinancialHeaderView::create(ui::Rect(0, 0, 320, 240));
  header->setModel(Detail{"", 0, "3"});
  const auto& rate = *header->label1()->attributedText();
  EXPECT_EQ(rate.string(), "年化");
  EXPECT_EQ(rate.attributesAt(1).font, ui::Font::systemFontOfSize(30));
}

}  // namespace
