/*
 * Feeds a product model to the row and reads back its labels, colours, badge frames and spoken
 * text. The fixture lays out one fresh 320-point row for each test, and product() supplies a
 * complete sample, so a test changes just the fields it is about before calling setModel. Labels
 * that mix font sizes are compared as runs of text and size, so a wrong split fails as well as a
 * wrong text. The closing test checks the text helper RowText::dropLast without a cell.
 */
#include "invest/InvestItemCell.h"

#include <gtest/gtest.h>

#include "invest/RowText.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/Font.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kCaption = ui::Color::rgb255(170, 169, 169);

class InvestItemCellTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    cell_ = std::make_shared<InvestItemCell>(ui::TableViewCellStyle::defaultStyle, "CELLID1");
    cell_->setFrame(ui::Rect(0, 0, 320, InvestItemCell::kHeight));
    // Frames are set by the layout pass, and the badge test reads them without setting a model
    // first.
    cell_->layoutIfNeeded();
  }
  static FinancialCellModel product() {
    FinancialCellModel m;
    m.title = "青岚季盈";
    m.earningsNumber = "12.00%";
    m.periodUnit = 0;
    m.financialTime = "3";
    m.progress = "56";
    m.progressLabel = "100.00";
    return m;
  }
  // Each run of the label's styled text: its text and font size.
  static std::vector<std::pair<std::string, double>> runsOf(const ui::Label& label) {
    std::vector<std::pair<std::string, double>> out;
    const auto text = label.attributedText();
    // A label without styled text gives an empty list, so callers must check for that before
    // taking element 0.
    if (!text) return out;
    for (const auto& run : text->runs()) {
      // The run is cut by UTF-16 units, not bytes: 个月 is two units but six bytes in UTF-8. A run
      // without a font reports size 0, which matches no expected size.
      out.emplace_back(ui::utf16Substring(text->string(), run.range),
                       run.attributes.font ? run.attributes.font->pointSize() : 0);
    }
    return out;
  }

  std::shared_ptr<InvestItemCell> cell_;
};

using Runs = std::vector<std::pair<std::string, double>>;

TEST_F(InvestItemCellTest, TermShowsTheNumberLargeAndTheUnitSmall) {
  struct Case {
    Json unit;
    const char* term;
    Runs want;
  };
  // Units -1, 0 and 1 read as years, months and days. A number outside these, here 7, also reads
  // as days, while a null unit reads as months like 0.
  const Case cases[] = {{-1, "2", {{"2", 24}, {"年", 14}}},
                        {0, "6", {{"6", 24}, {"个月", 14}}},
                        {1, "30", {{"30", 24}, {"天", 14}}},
                        {7, "10", {{"10", 24}, {"天", 14}}},
                        {Json(), "6", {{"6", 24}, {"个月", 14}}}};
  for (const auto& c : cases) {
    auto m = product();
    m.periodUnit = c.unit;
    m.financialTime = c.term;
    cell_->setModel(m);
    EXPECT_EQ(runsOf(*cell_->limitTimeL()), c.want) << c.unit.dump();
  }
}

TEST_F(InvestItemCellTest, ProgressDecidesTheStateAndTheStamp) {
  struct Case {
    const char* progress;
    const char* status;
    bool stamp;
    const char* percent;
  };
  // 100, 150 and 199 count as finished, but 99 and 250 do not. The percentage is shown as given,
  // without a cap at 100, and an empty progress reads as 0%.
  const Case cases[] = {{"99", "抢标中", false, "99%"},  {"98", "抢标中", false, "98%"},
                        {"100", "已结束", true, "100%"}, {"150", "已结束", true, "150%"},
                        {"199", "已结束", true, "199%"}, {"250", "抢标中", false, "250%"},
                        {"", "抢标中", false, "0%"}};
  for (const auto& c : cases) {
    auto m = product();
    m.progress = c.progress;
    cell_->setModel(m);
    EXPECT_EQ(cell_->progressView()->statusL()->text(), c.status) << c.progress;
    EXPECT_EQ(cell_->progressView()->statusL()->textColor(), c.stamp ? kCaption : kRed) << c.progress;
    EXPECT_EQ(!cell_->stampImg()->isHidden(), c.stamp) << c.progress;
    EXPECT_EQ(cell_->progressView()->rateL()->text(), c.percent) << c.progress;
  }
}

TEST_F(InvestItemCellTest, MinimumAmountDropsTheDecimalsAndShortTextsNeverBreakTheRow) {
  struct Case {
    Json amount;
    const char* want;
  };
  // Three characters come off the end whatever they are: "1000.50" is cut to 1000, not rounded,
  // and "5" and ".00" leave only the suffix. A JSON number is not taken as text, so 100 gives the
  // same result as null.
  const Case cases[] = {{"100.00", "100元起投"}, {"1000.50", "1000元起投"}, {"5", "元起投"},
                        {".00", "元起投"},       {Json(), "元起投"},        {100, "元起投"}};
  for (const auto& c : cases) {
    auto m = product();
    m.progressLabel = c.amount;
    cell_->setModel(m);
    EXPECT_EQ(cell_->minMoneyL()->text(), c.want) << c.amount.dump();
  }
  auto m = product();
  m.earningsNumber = Json();
  cell_->setModel(m);
  // A null rate may leave no runs or one empty run, and both are accepted. The order of the two
  // checks matters, because element 0 exists only if the list is not empty.
  EXPECT_TRUE(runsOf(*cell_->rateL()).empty() || runsOf(*cell_->rateL())[0].first.empty());
}

TEST_F(InvestItemCellTest, RateFiguresLargeAndTheSignSmallInRed) {
  cell_->setModel(product());
  EXPECT_EQ(runsOf(*cell_->rateL()), (Runs{{"12.00", 32}, {"%", 12}}));
  EXPECT_EQ(cell_->rateL()->attributedText()->attributesAt(0).color, kRed);
  // The model changed after the layout in SetUp, so another pass is needed before the rate's width
  // can be compared with its text.
  cell_->layoutIfNeeded();
  EXPECT_GE(cell_->rateL()->frame().width(), RowText::styledWidth(*cell_->rateL()->attributedText(), 32))
      << "the rate is never cut";
  EXPECT_EQ(cell_->rateL()->frame().minX(), 10);
}

TEST_F(InvestItemCellTest, BadgesSitOnTheRowAboveItsContentAtTheScreensScale) {
  // The right badge ends at 269 + 36 = 305, 15 points short of the 320-point row. The left one
  // ends at 254, which leaves the same 15 points between the two.
  EXPECT_EQ(cell_->rightImg()->frame(), ui::Rect(269, 0, 36, 38));
  EXPECT_EQ(cell_->leftImg()->frame(), ui::Rect(218, 0, 36, 38));
  EXPECT_EQ(cell_->rightImg()->superview().get(), cell_.get());
  EXPECT_EQ(cell_->titleL()->frame(), ui::Rect(15, 15, 200, 16));
  EXPECT_EQ(cell_->minMoneyL()->frame(), ui::Rect(15, 36, 200, 14));
  // The stamp is centred across the row: (320 - 90) / 2 = 115. The half point in y is a whole
  // pixel on a 2x screen.
  EXPECT_EQ(cell_->stampImg()->frame(), ui::Rect(115, 18.5, 90, 90));
}

// The row draws each caption beside or under its figure; the reader hears the title, its badges, then
// each figure after its caption and with its unit.
TEST_F(InvestItemCellTest, AReaderHearsEachFigureAfterItsCaption) {
  cell_->setModel(product());
  cell_->layoutIfNeeded();
  EXPECT_EQ(ui::accessibilityLabelOf(*cell_),
            "青岚季盈, 信用借款, 本息保障, 100元起投, 年化收益率 12.00%, 投资期限 3个月, 进度 56%, 抢标中");
}

TEST(RowText, DropLastCountsCharactersNotBytes) {
  EXPECT_EQ(RowText::dropLast("100.00", 3), "100");
  // Four characters take twelve bytes here, so removing two bytes instead of two characters would
  // leave a broken last character.
  EXPECT_EQ(RowText::dropLast("一百元整", 2), "一百");
  // Dropping more than there is gives an empty text; the length must not wrap below zero.
  EXPECT_EQ(RowText::dropLast("ab", 3), "");
  EXPECT_EQ(RowText::dropLast("", 1), "");
}

}  // namespace
