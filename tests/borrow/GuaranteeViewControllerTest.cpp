/*
 * Exercises the two tabs of the guarantee form, personal and enterprise, up to the application it
 * sends. Both tabs keep their inputs while the other is in front, but only the one in front is
 * checked and sent. Every test reaches the form through the whole wizard, so steps 1 and 2 are
 * already filled in.
 */
#include "borrow/GuaranteeViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"
#include "platform/ui/focus/Accessibility.h"

namespace {

class GuaranteeViewControllerTest : public borrow_test::BorrowFixture {};

TEST_F(GuaranteeViewControllerTest, OpensOnThePersonalTabWithOneGuarantorAndSwitchingKeepsWhatWasTyped) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->navigationItem()->title(), "保证担保");
  EXPECT_TRUE(form->isPersonalTab());
  // An index counted from 0, not a number of people: 0 is one guarantor, and 多个人 below is 2.
  EXPECT_EQ(form->selectedCount(), 0);
  EXPECT_TRUE(driver().showsText("请详细描述每个担保人的情况"));
  EXPECT_FALSE(driver().showsText("请输入企业的名称"));
  ASSERT_TRUE(driver().type(form->GuaranteeAbilityToDescribe(), "个人说明"));
  ASSERT_TRUE(driver().tap("多个人"));
  EXPECT_EQ(form->selectedCount(), 2);
  ASSERT_TRUE(driver().tap("企业"));
  EXPECT_FALSE(form->isPersonalTab());
  ASSERT_TRUE(driver().type("请输入企业的名称", "青岚"));
  ASSERT_TRUE(driver().tap("个人"));
  EXPECT_TRUE(form->isPersonalTab());
  EXPECT_EQ(form->GuaranteeAbilityToDescribe()->text(), "个人说明");
  EXPECT_EQ(form->selectedCount(), 2);
  // Read while the enterprise tab is hidden: switching tabs hides its inputs without clearing
  // them.
  EXPECT_EQ(form->AnEnterpriseName()->text(), "青岚");
}

// The tabs and the number of guarantors are choices: the reader hears which one is chosen.
TEST_F(GuaranteeViewControllerTest, TheTabsAndTheCountsAreReadAsChoicesWithTheChosenOne) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().tap("2个人"));
  // Reports whether the choice is the selected one. A missing element is recorded as a failure and
  // counts as not chosen, so it is not dereferenced. ASSERT_TRUE would not compile here, as it
  // returns without a value.
  const auto chosen = [&](const char* name) {
    const auto e = driver().accessibilityElement(name);
    EXPECT_TRUE(e && e->has(ui::AccessibilityTrait::radioButton)) << name;
    return e && e->has(ui::AccessibilityTrait::selected);
  };
  EXPECT_TRUE(chosen("个人"));
  EXPECT_FALSE(chosen("企业"));
  EXPECT_FALSE(chosen("1个人"));
  EXPECT_TRUE(chosen("2个人"));
  ASSERT_TRUE(driver().tap("企业"));
  EXPECT_FALSE(chosen("个人"));
  EXPECT_TRUE(chosen("企业"));
}

TEST_F(GuaranteeViewControllerTest, EachTabChecksOnlyItsOwnInputsInOrder) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  ASSERT_TRUE(tapSubmit());
  EXPECT_EQ(lastMessage(), "请输入个人担保的资料");
  // The personal description stays empty from here on, and the enterprise application still goes
  // out at the end.
  ASSERT_TRUE(driver().tap("企业"));
  struct Step {
    const char* message;
    std::shared_ptr<ui::View> input;  // filled after the message
  };
  // Listed in the order in which the form checks them. Each input is filled only after its own
  // message, so the next message also proves that the last input was accepted.
  const Step steps[] = {{"请输入企业名称", form->AnEnterpriseName()},
                        {"请输入企业的联系方式", form->contact()},
                        {"请输入法人代表的姓名", form->Legalrepresentative()},
                        {"请描述每个担保人的情况", form->EnterpriseBasicSituation()}};
  for (const auto& s : steps) {
    ASSERT_TRUE(tapSubmit());
    EXPECT_EQ(lastMessage(), s.message);
    // A single space is input: nothing is trimmed.
    ASSERT_TRUE(driver().type(s.input, " "));
    driver().dismissKeyboard();
  }
  EXPECT_EQ(requestsOf("3001"), 0u);
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("g_enterprise"), " ");
  // The hidden tab's key is left out altogether, not sent with an empty value.
  EXPECT_FALSE(sent[0].params.contains("g_user_describe"));
}

TEST_F(GuaranteeViewControllerTest, ReturnKeyEndsEditingWithoutALineBreakButAPastedOneIsKept) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  auto describe = form->GuaranteeAbilityToDescribe();
  ASSERT_TRUE(driver().type(describe, "第一行"));
  EXPECT_TRUE(describe->isFirstResponder());
  EXPECT_TRUE(driver().pressReturn()) << "a return that ends editing is pressed, though it inserts nothing";
  EXPECT_EQ(describe->text(), "第一行");
  EXPECT_FALSE(describe->isFirstResponder());
  ASSERT_TRUE(driver().tap(describe));
  // The return key alone is swallowed, but a longer text that contains a line break goes in whole.
  // Position 3 is the end of 第一行, counted in characters and not in UTF-8 bytes.
  EXPECT_TRUE(describe->replaceCharactersInRange(ui::Range{3, 0}, "\n第二行"));
  EXPECT_EQ(describe->text(), "第一行\n第二行");
}

TEST_F(GuaranteeViewControllerTest, FormLooksRight) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  // Compared with a stored picture of the form before anything is typed, so an intended change of
  // its layout needs a new picture.
  EXPECT_TRUE(matchesGolden("guarantee_form"));
}

}  // namespace
