/*
 * Drives the credit score screen against the loopback server and checks its table, its overlay and
 * its message. A test picks a user, presents the screen and waits for request "112" or for the
 * overlay to go, because the table has sections only after a good answer. What the server answers
 * depends on the user id, so choosing the user means choosing the data under test.
 */
#include "account/CreditGradeVCtr.h"

#include <gtest/gtest.h>

#include "account/CreditGradeCell.h"
#include "account/MemberFixture.h"
#include "platform/net/Reachability.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/TableView.h"

namespace {

class CreditGradeVCtrTest : public support::MemberFixture {
 protected:
  std::shared_ptr<CreditGradeCell> row(const std::shared_ptr<CreditGradeVCtr>& screen, int section, int row) {
    // The layout comes first so that the table has built its cells from the current data. The cast
    // gives null for a cell of another class, which callers must check.
    screen->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CreditGradeCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{section, row}));
  }
};

TEST_F(CreditGradeVCtrTest, TheAnswerFillsSixRowsInThreeSections) {
  logInAs("10086");
  auto screen = present(CreditGradeVCtr::create());
  ASSERT_TRUE(waitForRequests("112"));
  EXPECT_EQ(screen->title(), "信用积分");
  EXPECT_EQ(asked("112", "id"), std::vector<std::string>{"10086"});
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->view())) << "the overlay goes with the answer";
  EXPECT_TRUE(ui::ProgressHUD::history().size() >= 1 &&
              ui::ProgressHUD::history().back().labelText == "加载中...");

  struct Case {
    int section, row;
    const char* caption;
    const char* value;
    bool arrow;
  };
  // Section 0 holds the total, section 1 what was earned and section 2 what was taken off. The
  // values agree: 40 + 30 + 10 + 12 - 6 = 86.
  const Case cases[] = {
      {0, 0, "我的积分", "86", false},    {1, 0, "审核材料积分", "40", true},
      {1, 1, "正常还款积分", "30", true}, {1, 2, "成功借款积分", "10", true},
      {1, 3, "成功还款积分", "12", true}, {2, 0, "账单逾期扣分", "-6", true},
  };
  ASSERT_EQ(screen->tableView()->numberOfSections(), 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    auto cell = row(screen, c.section, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameTitle()->text(), c.caption);
    EXPECT_EQ(cell->account()->text(), c.value);
    EXPECT_EQ(cell->account()->textColor(),
              c.section == 2 ? ui::Color::greenColor() : ui::Color::rgb255(0xBF, 0x2E, 0x2E));
    EXPECT_EQ(cell->iconImg()->isHidden(), !c.arrow);
    EXPECT_EQ(cell->frame().height(), c.section == 0 ? 60 : 45);
  }
}

TEST_F(CreditGradeVCtrTest, AMissingValueShowsAsEmptyText) {
  logInAs("10087");
  auto screen = present(CreditGradeVCtr::create());
  ASSERT_TRUE(waitForRequests("112"));
  ASSERT_EQ(screen->dataArray().size(), 3u);
  EXPECT_EQ(row(screen, 0, 0)->account()->text(), "0");
  // An absent field stays blank, while the total above reads "0": a missing number is not turned
  // into a zero.
  EXPECT_EQ(row(screen, 2, 0)->account()->text(), "") << "the answer has no overdue_score";
}

TEST_F(CreditGradeVCtrTest, FailuresLeaveTheTableWithoutSections) {
  struct Case {
    const char* name;
    const char* user;  // null: nobody logged in
    bool reachable;
    bool drop;
    const char* message;
  };
  const Case cases[] = {
      {"not logged in", nullptr, true, false, "请登录!"},
      {"refusal", "10099", true, false, "用户不存在"},
      {"no network", "10086", false, false, "无可用网络"},
      {"transport failure", "10086", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.user, c.reachable);
    // Queued before the screen is presented, because opening it sends the request that has to meet
    // the drop.
    if (c.drop) server_->enqueue("112", {.dropConnection = true});
    auto screen = present(CreditGradeVCtr::create());
    if (c.drop) {
      ASSERT_TRUE(waitForRequests("112"));
    }
    // The overlay going away is the one end that all four cases share, whatever stopped them.
    ASSERT_TRUE(runUntil([&] { return !ui::ProgressHUD::HUDForView(screen->view()); }));
    driver().runUntilIdle();
    // beginCase cleared the messages, so the empty text expected for the transport failure cannot
    // be hidden by the message of the case before.
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(screen->creditLevelModel());
    endCase();
  }
}

TEST_F(CreditGradeVCtrTest, BackClosesTheScreen) {
  logInAs("10086");
  present(CreditGradeVCtr::create());
  ASSERT_TRUE(waitForRequests("112"));
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

}  // namespace
