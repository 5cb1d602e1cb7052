/*
 * Shows the task grid for a sample user and checks the cards' texts and backgrounds, the empty
 * notice, the claiming of a reward and the rules page. open logs the user in and returns once the
 * cards' 183 request has been seen, after which card reads single cells. A claim goes out as
 * request 184 and is followed by another 183 whatever its outcome, so the tests tell the steps
 * apart by counting both.
 */
#include "content/MyTaskVCtr.h"

#include <gtest/gtest.h>

#include "content/ContentScreens.h"
#include "content/MessageFixture.h"
#include "shell/ExplainWebVCtr.h"
#include "shell/ScreenFactory.h"

namespace {

class MyTaskVCtrTest : public support::MessageFixture {
 protected:
  // The default user has the seven sample cards; user 10087, used below, has none.
  void open(const std::string& user = "10086") { page_ = openGrid<MyTaskVCtr>(user); }
  std::shared_ptr<MyTaskCell> card(int item) { return cardOf(*page_, item); }

  std::shared_ptr<MyTaskVCtr> page_;
};

TEST_F(MyTaskVCtrTest, EachStateHasItsTextAndBackground) {
  open();
  EXPECT_EQ(page_->title(), "我的任务");
  EXPECT_EQ(asked("183", "type"), std::vector<std::string>{"1"});
  EXPECT_EQ(asked("183", "userId"), std::vector<std::string>{"10086"});
  ASSERT_EQ(page_->dataArray().size(), 7u);
  struct Case {
    const char* name;
    const char* money;
    const char* progress;
    const char* background;
  };
  // The rows stand in the order of the cards. Cards with a ￥ amount have 劵 added to the name,
  // those with a 红包 do not.
  const Case cases[] = {
      {"新手注册", "10元红包", "新手任务", "weiwanchen"},
      {"连续投资劵", "￥50", "进度: 12天/30天", "weiwanchen"},
      {"首次投资", "20元红包", "任务完成", "beijingtu"},
      {"邀请好友劵", "￥30", "已经提交任务", "weiwanchen"},
      {"实名认证", "5元红包", "已经奖励用户", "weiwanchen"},
      {"月度达人劵", "￥100", "任务失效", "weiwanchen"},
      {"季度达人劵", "￥200", "奖励已用", "beijingtu"},
  };
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(cases[i].name);
    auto c = card(i);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeTitle()->text(), cases[i].name);
    EXPECT_EQ(c->money()->text(), cases[i].money);
    EXPECT_EQ(c->progressTime()->text(), cases[i].progress);
    EXPECT_EQ(c->backgroundName(), cases[i].background);
  }
  // Three to a row.
  EXPECT_EQ(page_->collectionView()->collectionViewLayout()->itemsPerRow(), 3);
}

// taskBackgroundOf works on a bare model, so pairs of state and amount can be tried that the
// sample cards do not contain.
TEST_F(MyTaskVCtrTest, TheBackgroundFollowsStateAndAmount) {
  struct Case {
    const char* status;
    const char* amount;
    const char* background;
  };
  // The amount works in opposite directions: in state 2 an amount of 0 gives beijingtu and 9 gives
  // weiwanchen, in state 7 it is the other way round. An empty state with amount 0 gives the same
  // as "0".
  const Case cases[] = {
      {"2", "0", "beijingtu"}, {"2", "9", "weiwanchen"}, {"7", "0", "weiwanchen"}, {"7", "9", "beijingtu"},
      {"1", "9", "beijingtu"}, {"0", "0", "weiwanchen"}, {"", "0", "weiwanchen"},
  };
  for (const auto& c : cases) {
    MyTeskModel model;
    model.status = c.status;
    model.taskAmount = c.amount;
    EXPECT_EQ(MyTaskCell::taskBackgroundOf(model), c.background) << c.status << "/" << c.amount;
  }
}

TEST_F(MyTaskVCtrTest, AnEmptyListSaysSoOnceUntilCardsCome) {
  open("10087");
  ASSERT_TRUE(page_->emptyLabel());
  EXPECT_EQ(page_->emptyLabel()->text(), "亲!您尚未领取任务");
  page_->requestData();
  ASSERT_TRUE(waitForRequests("183", 2));
  // Two empty answers have come by now; a single match shows that the second one did not stack
  // another label on the first.
  EXPECT_EQ(driver().findAll("亲!您尚未领取任务").size(), 1u);
  server_->enqueue(
      "183", {.answer = Json{{"error", 0}, {"list", Json::array({{{"id", "1"}, {"name", "新任务"}}})}}});
  page_->requestData();
  ASSERT_TRUE(waitForRequests("183", 3));
  EXPECT_FALSE(page_->emptyLabel());
  EXPECT_FALSE(driver().showsText("亲!您尚未领取任务"));
  EXPECT_TRUE(driver().showsText("新任务劵")) << "an item without an amount is a voucher";
}

TEST_F(MyTaskVCtrTest, OnlyACompletedTaskClaimsOnceAndTheCardsAreAskedAgain) {
  struct Case {
    const char* name;
    std::optional<standin::Canned> canned;
    const char* message;
  };
  const Case cases[] = {
      {"claimed", std::nullopt, "领取成功"},
      {"refused", standin::Canned{.answer = Json{{"error", 1}, {"msg", "任务未完成"}}}, "任务未完成"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    // These are the first and the last card, neither of them completed, and both are tapped before
    // the claim so that the count of 184 must still be 0.
    ASSERT_TRUE(driver().tap("新手注册"));
    ASSERT_TRUE(driver().tap("奖励已用"));
    driver().runUntilIdle();
    EXPECT_EQ(requestCount("184"), 0u) << "cards of other states claim nothing";
    if (c.canned) server_->enqueue("184", *c.canned);
    ASSERT_TRUE(driver().tap("首次投资"));
    EXPECT_TRUE(page_->isClaiming());
    // The second tap falls while the first claim is under way and has to be ignored; the count of
    // one request below proves it.
    ASSERT_TRUE(driver().tap("首次投资"));
    ASSERT_TRUE(runUntil([&] { return !page_->isClaiming(); }));
    // One request came from the opening and one from the reload after the claim, which a refused
    // claim triggers too.
    ASSERT_TRUE(waitForRequests("183", 2));
    EXPECT_EQ(requestCount("184"), 1u);
    EXPECT_EQ(asked("184", "userTaskId"), std::vector<std::string>{"13"});
    EXPECT_EQ(asked("184", "userId"), std::vector<std::string>{"10086"});
    EXPECT_TRUE(showedMessage(c.message));
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    // The counts start from zero again, as the next round expects the same numbers.
    server_->clearRequests();
  }
}

TEST_F(MyTaskVCtrTest, TheRulesOpenTheirPageAndTheFrameGetsThePage) {
  open();
  // The text on the button ends with a blank, unlike the title of the page it opens.
  ASSERT_TRUE(driver().tap("规则说明 "));
  auto rules = presentedOver<ExplainWebVCtr>();
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->ID(), "100");
  EXPECT_EQ(rules->titleName(), "规则说明");

  // The factory can make the screen only after the content screens have been registered.
  registerContentScreens();
  EXPECT_TRUE(std::dynamic_pointer_cast<MyTaskVCtr>(ScreenFactory::make(ScreenFactory::Screen::taskList)));
}

TEST_F(MyTaskVCtrTest, Picture) {
  open();
  // The pictures come from the stand-in; the card shows them once they are there.
  ASSERT_TRUE(runUntil([&] {
    for (int i = 0; i < 7; ++i) {
      auto c = card(i);
      // The gonggong image counts as not loaded yet, and a card or picture that is missing also
      // keeps the wait going.
      if (!c || !c->mainImg()->image() || c->mainImg()->image() == ui::Image::named("gonggong")) return false;
    }
    return true;
  }));
  expectPicture("task_grid");
}

}  // namespace
