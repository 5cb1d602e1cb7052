/*
 * Checks the wizard's second step: the number rule on its own, the two sheets, the refusals, and
 * what is handed on to the guarantee's form. Choosing a guarantee and tapping 下一步 run the same
 * checks of purpose, amount and term, and a form is pushed only when they pass. A chosen guarantee
 * is remembered even when the checks refuse, so 下一步 can use it later. The screen tests reach the
 * step through openLoanRequest, which passes step 1 first.
 */
#include "borrow/BorrowMoneyVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"
#include "borrow/ChattelMortgageVCtr.h"
#include "borrow/GuaranteeViewController.h"
#include "borrow/PropertyMortgageVCtr.h"

namespace {

// Adds nothing to the fixture; it gives the screen tests a suite of their own, apart from
// BorrowMoneyVCtrNumbers, which needs no window.
class BorrowMoneyVCtrTest : public borrow_test::BorrowFixture {};

TEST(BorrowMoneyVCtrNumbers, OnlyPositiveWholeNumbersPassAndEachRefusalSaysWhatIsWrong) {
  struct Case {
    const char* text;
    const char* amountRefusal;
    const char* termRefusal;
  };
  // The rows also fix which refusal wins. "00" is told that it must exceed 0, and only a number
  // with something after its zeros, such as "007", is told about the leading 0. Nine digits pass
  // and ten are refused. Full-width digits count as no whole number, like a sign, a space or a
  // point.
  const Case cases[] = {
      {"1", nullptr, nullptr},
      {"30", nullptr, nullptr},
      {"999999999", nullptr, nullptr},
      {"", "请输入借款金额", "请输入借款期限"},
      {"0", "借款金额须大于0", "借款期限须大于0"},
      {"00", "借款金额须大于0", "借款期限须大于0"},
      {"007", "借款金额不能以0开头", "借款期限不能以0开头"},
      {"00100", "借款金额不能以0开头", "借款期限不能以0开头"},
      {"1000000000", "借款金额最多9位数", "借款期限最多9位数"},
      {"1.5", "借款金额须为整数", "借款期限须为整数"},
      {"-3", "借款金额须为整数", "借款期限须为整数"},
      {" 5", "借款金额须为整数", "借款期限须为整数"},
      {"5万", "借款金额须为整数", "借款期限须为整数"},
      {"１２", "借款金额须为整数", "借款期限须为整数"},
  };
  // A null refusal means that the text passes. It is turned into a word here because a std::string
  // must not be built from null, and comparing the bare pointers would compare addresses instead
  // of texts.
  const auto text = [](const char* refusal) { return std::string(refusal ? refusal : "<passes>"); };
  for (const auto& c : cases) {
    // One rule serves both fields; the second argument changes only the wording of the refusal.
    EXPECT_EQ(text(BorrowMoneyVCtr::refusalOfNumber(c.text, BorrowMoneyVCtr::kAmountTexts)),
              text(c.amountRefusal))
        << c.text;
    EXPECT_EQ(text(BorrowMoneyVCtr::refusalOfNumber(c.text, BorrowMoneyVCtr::kTermTexts)),
              text(c.termRefusal))
        << c.text;
  }
}

TEST_F(BorrowMoneyVCtrTest, PurposeSheetOffersTheSixPurposesWithCancelLastAndCodesThemByPosition) {
  auto step2 = openLoanRequest();
  ASSERT_TRUE(step2);
  EXPECT_EQ(step2->navigationItem()->title(), "借款信息");
  ASSERT_TRUE(driver().tap("借款用途"));
  const auto sheets = driver().alerts();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].isActionSheet);
  EXPECT_EQ(sheets[0].title, "请选择借款用途");
  EXPECT_EQ(sheets[0].buttons, (std::vector<std::string>{"生意周转", "扩大生产", "企业备货", "起步创业",
                                                         "个人消费", "短期生活周转", "取消"}));
  choose("短期生活周转");
  // The id is the position in the sheet counted from 0: 短期生活周转 is the sixth button, so "5".
  // Inserting or reordering purposes would change the codes that are sent.
  EXPECT_EQ(step2->usageId(), "5");
  EXPECT_TRUE(driver().showsText("短期生活周转"));
  // The reader hears the row as its caption with the choice, and the choice not again on its own.
  const auto row = driver().accessibilityElement("借款用途");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value, "短期生活周转");
  EXPECT_FALSE(driver().accessibilityElement("短期生活周转"));
  ASSERT_TRUE(driver().tap("借款用途"));
  choose("取消");
  EXPECT_EQ(step2->usageId(), "5") << "取消 keeps the earlier choice";
}

TEST_F(BorrowMoneyVCtrTest, EveryBadAmountOrTermIsRefusedBeforeAnythingIsHandedOn) {
  auto step2 = openLoanRequest();
  ASSERT_TRUE(step2);
  struct Case {
    const char* name;
    bool usage;
    const char* amount;
    const char* term;
    const char* message;
  };
  const Case cases[] = {
      {"no purpose", false, "20", "12", "请输入借款用途"},
      {"no amount", true, "", "12", "请输入借款金额"},
      {"amount 0", true, "0", "12", "借款金额须大于0"},
      {"amount 05", true, "05", "12", "借款金额不能以0开头"},
      {"amount 00100", true, "00100", "12", "借款金额不能以0开头"},
      {"amount of ten digits", true, "1000000000", "12", "借款金额最多9位数"},
      {"no term", true, "20", "", "请输入借款期限"},
      {"term 0", true, "20", "0", "借款期限须大于0"},
      {"term 012", true, "20", "012", "借款期限不能以0开头"},
      {"term of ten digits", true, "20", "1234567890", "借款期限最多9位数"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own step 2, since a purpose or number left from the case before would
    // hide a missing one. It takes over the hand-over of the opened step, so step 1 need not be
    // repeated.
    auto fresh = BorrowMoneyVCtr::create();
    fresh->setHandOver(step2->handOver());
    wizard()->pushViewController(fresh, false);
    driver().runUntilIdle();
    if (c.usage) {
      ASSERT_TRUE(driver().tap("借款用途"));
      choose("生意周转");
    }
    // An empty text stands for a field that is never touched.
    if (*c.amount) {
      ASSERT_TRUE(driver().type("请输入借款金额", c.amount));
    }
    if (*c.term) {
      ASSERT_TRUE(driver().type("请输入借款期限", c.term));
    }
    driver().dismissKeyboard();
    for (const char* guarantee : {"保证担保", "财产抵押", "动产或权利质押"}) {
      // The same message is expected several times in a row. Without the reset, lastMessage could
      // return the one from the guarantee before and hide a refusal that stayed silent.
      ui::MessageHUD::reset();
      ASSERT_TRUE(driver().tap("担保方式"));
      choose(guarantee);
      // Gives a push the time to finish, so a form that opened in spite of the refusal would be
      // found on the stack.
      driver().advance(ui::ViewController::kTransitionDuration);
      EXPECT_EQ(lastMessage(), c.message) << guarantee;
      EXPECT_EQ(wizard()->viewControllers().back(), fresh) << guarantee;
    }
    // A guarantee is chosen by now, so only the purpose, the amount or the term is left for 下一步 to
    // refuse.
    ui::MessageHUD::reset();
    ASSERT_TRUE(driver().tap("下一步"));
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(wizard()->viewControllers().back(), fresh);
    // Takes the case's screen off again, so the next one is pushed onto the original step 2.
    wizard()->popViewControllerAnimated(false);
    driver().runUntilIdle();
  }
}

TEST_F(BorrowMoneyVCtrTest, NumberFieldsTakeDigitsOnlyEvenWhenPasted) {
  auto step2 = openLoanRequest();
  ASSERT_TRUE(step2);
  ASSERT_TRUE(driver().type("请输入借款金额", "12"));
  // Range{2, 0} is the caret behind "12" with nothing selected. A text with one wrong character is
  // refused as a whole: the 5 of "5万" does not slip in, which is why "34" later gives exactly
  // "1234".
  EXPECT_FALSE(step2->account()->replaceCharactersInRange(ui::Range{2, 0}, "5万"));
  EXPECT_FALSE(step2->account()->replaceCharactersInRange(ui::Range{2, 0}, ".5"));
  EXPECT_TRUE(step2->account()->replaceCharactersInRange(ui::Range{2, 0}, "34"));
  EXPECT_EQ(step2->account()->text(), "1234");
  EXPECT_EQ(step2->account()->keyboardType(), ui::KeyboardType::numberPad);
  EXPECT_EQ(step2->borrowDeadline()->keyboardType(), ui::KeyboardType::numberPad);
}

TEST_F(BorrowMoneyVCtrTest, EachGuaranteeOpensItsFormWithEverythingHandedOn) {
  auto step2 = openLoanRequest();
  ASSERT_TRUE(step2);
  fillLoanRequest("扩大生产", "20", "12");
  auto guarantee = chooseGuarantee<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(guarantee);
  EXPECT_TRUE(driver().showsText("保证担保"));
  const LoanHandOver& handed = guarantee->handOver();
  EXPECT_EQ(handed.money, "20");
  EXPECT_EQ(handed.deadline, "12");
  // 扩大生产 is the second purpose in the sheet, hence "1". The amount and the term are handed on as
  // the texts that were typed.
  EXPECT_EQ(handed.borrowUsage, "1");
  EXPECT_EQ(handed.userName, "林青岚");
  EXPECT_EQ(handed.province, "山东省");
  // Step 1's choices travel in two shapes: the education as its name, the marriage as its id.
  EXPECT_EQ(handed.educationState1, "本科");
  EXPECT_EQ(handed.marriageState, 2);
  // Back to step 2, which kept its fields; another guarantee opens a fresh form of its kind.
  wizard()->popViewControllerAnimated(false);
  driver().runUntilIdle();
  EXPECT_EQ(step2->account()->text(), "20");
  EXPECT_TRUE(chooseGuarantee<PropertyMortgageVCtr>("财产抵押"));
  wizard()->popViewControllerAnimated(false);
  driver().runUntilIdle();
  EXPECT_TRUE(chooseGuarantee<ChattelMortgageVCtr>("动产或权利质押"));
  wizard()->popViewControllerAnimated(false);
  driver().runUntilIdle();
  ASSERT_TRUE(driver().tap("下一步"));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_TRUE(std::dynamic_pointer_cast<ChattelMortgageVCtr>(wizard()->viewControllers().back()))
      << "下一步 opens the guarantee chosen last";
}

TEST_F(BorrowMoneyVCtrTest, GuaranteeChosenFirstStaysChosenForNextOnceTheRestIsIn) {
  auto step2 = openLoanRequest();
  ASSERT_TRUE(step2);
  ASSERT_TRUE(driver().tap("担保方式"));
  choose("财产抵押");
  EXPECT_EQ(lastMessage(), "请输入借款用途");
  // The refusal does not undo the choice. "1" stands for 财产抵押, the same code its application sends
  // as g_type.
  EXPECT_EQ(step2->usageId1(), "1");
  fillLoanRequest("起步创业", "8", "6");
  // No guarantee is chosen again here; the one remembered from before the refusal decides which
  // form opens.
  ASSERT_TRUE(driver().tap("下一步"));
  driver().advance(ui::ViewController::kTransitionDuration);
  auto form = std::dynamic_pointer_cast<PropertyMortgageVCtr>(wizard()->viewControllers().back());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->handOver().borrowUsage, "3");
}

}  // namespace
