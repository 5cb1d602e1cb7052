#include "borrow/PropertyMortgageVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"

namespace {

class PropertyMortgageVCtrTest : public borrow_test::BorrowFixture {};

TEST_F(PropertyMortgageVCtrTest, PropertyFormChecksItsInputsInOrderAndSendsAnUntouchedStateAsRented) {
  auto form = openForm<PropertyMortgageVCtr>("财产抵押");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->navigationItem()->title(), "财产抵押");
  EXPECT_EQ(form->mortgageState()->selectedSegmentIndex(), 0);
  EXPECT_EQ(form->account()->keyboardType(), ui::KeyboardType::numberPad);
  struct Step {
    const char* message;
    const char* field;  // filled after the message
    const char* text;
  };
  // Each row is one round: submit, expect the message, then fill the field found by that same
  // text. With nothing filled the name is asked for; once 商铺 is typed, the next submit asks for
  // the address.
  const Step steps[] = {{"请输入抵押物名称", "请输入抵押物名称", "商铺"},
                        {"请输入抵押物地址", "请输入抵押物地址", "青岛"},
                        {"请输入价值金额", "请输入价值金额", "80"}};
  for (const auto& s : steps) {
    ASSERT_TRUE(tapSubmit());
    EXPECT_EQ(lastMessage(), s.message);
    ASSERT_TRUE(driver().type(s.field, s.text));
    driver().dismissKeyboard();
  }
  // Three incomplete submits have been made by now, and none may have reached the server.
  EXPECT_EQ(requestsOf("3001"), 0u);
  // The value takes digits only, pasted or typed.
  EXPECT_FALSE(form->account()->replaceCharactersInRange(ui::Range{2, 0}, "万元"));
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rejection, "");
  EXPECT_EQ(sent[0].params.at("g_article_state"), "0");
  EXPECT_EQ(sent[0].params.at("g_article_price"), "80");
}

TEST_F(PropertyMortgageVCtrTest, BackItemReturnsToTheLoanRequestWhichKeptItsFields) {
  auto form = openForm<PropertyMortgageVCtr>("财产抵押");
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->navigationItem()->leftBarButtonItem());
  form->navigationItem()->leftBarButtonItem()->performAction();
  // The transition has to run out before the wizard's stack is read.
  driver().advance(ui::ViewController::kTransitionDuration);
  auto step2 = std::dynamic_pointer_cast<BorrowMoneyVCtr>(wizard()->viewControllers().back());
  ASSERT_TRUE(step2);
  EXPECT_EQ(step2->account()->text(), "20");
  EXPECT_EQ(step2->borrowDeadline()->text(), "12");
}

}  // namespace
