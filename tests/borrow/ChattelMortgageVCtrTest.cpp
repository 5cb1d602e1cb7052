/*
 * Walks the chattel form through its refusals in the order of its checks, name, amount, then
 * description, and ends with the one application that passes.
 */
#include "borrow/ChattelMortgageVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"

namespace {

class ChattelMortgageVCtrTest : public borrow_test::BorrowFixture {};

TEST_F(ChattelMortgageVCtrTest, ChattelFormChecksItsInputsInOrderAndItsReturnKeyInsertsNothing) {
  auto form = openForm<ChattelMortgageVCtr>("动产或权利质押");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->navigationItem()->title(), "动产抵押");
  EXPECT_TRUE(driver().showsText("请详细描述质押物的情况"));
  // Not submit(), which would wait for a request that a refused form does not send.
  ASSERT_TRUE(tapSubmit());
  EXPECT_EQ(lastMessage(), "请输入抵押物名称");
  ASSERT_TRUE(driver().type("请输入抵押物名称", "设备"));
  ASSERT_TRUE(tapSubmit());
  EXPECT_EQ(lastMessage(), "请输入金额");
  ASSERT_TRUE(driver().type("请输入金额", "12"));
  ASSERT_TRUE(tapSubmit());
  EXPECT_EQ(lastMessage(), "请详细描述质押物的情况");
  ASSERT_TRUE(driver().type(form->describeText(), "九成新"));
  EXPECT_TRUE(driver().pressReturn()) << "a return that ends editing is pressed, though it inserts nothing";
  EXPECT_EQ(form->describeText()->text(), "九成新");
  EXPECT_FALSE(form->describeText()->isFirstResponder());
  // The three refused tries sent nothing, so submit() can wait for the first application.
  EXPECT_EQ(requestsOf("3001"), 0u);
  submit(*form);
  EXPECT_EQ(requestsOf("3001"), 1u);
}

}  // namespace
