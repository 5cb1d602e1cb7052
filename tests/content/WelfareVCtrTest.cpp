/*
 * Checks the grid of a user's benefit items: the list request "183", the texts on the cards, which
 * cards open a page and the reload when the grid appears again. open() shows the grid for one
 * user, and the tests then tap cards by their title. A page opened from a card receives a tubId
 * and asks for its content with "185".
 */
#include "content/WelfareVCtr.h"

#include <gtest/gtest.h>

#include "content/ErWeiMaVCtr.h"
#include "content/MessageFixture.h"
#include "shell/ExplainWebVCtr.h"

namespace {

class WelfareVCtrTest : public support::MessageFixture {
 protected:
  void open(const std::string& user = "10086") { list_ = openGrid<WelfareVCtr>(user); }
  std::shared_ptr<MyTaskCell> card(int item) { return cardOf(*list_, item); }

  std::shared_ptr<WelfareVCtr> list_;
};

TEST_F(WelfareVCtrTest, ItemsShowAsCardsOnOneBackground) {
  open();
  EXPECT_EQ(list_->title(), "福利劵");
  EXPECT_EQ(asked("183", "type"), std::vector<std::string>{"2"});
  EXPECT_EQ(asked("183", "userId"), std::vector<std::string>{"10086"});
  ASSERT_EQ(list_->dataArray().size(), 3u);
  struct Case {
    const char* name;
    const char* money;
    const char* progress;
  };
  const Case cases[] = {{"咖啡兑换", "1杯", "任务完成"},
                        {"电影票劵", "￥30", "已经奖励用户"},
                        {"话费劵", "￥10", "进度: 5天/30天"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    auto c = card(i);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeTitle()->text(), cases[i].name);
    EXPECT_EQ(c->money()->text(), cases[i].money);
    EXPECT_EQ(c->progressTime()->text(), cases[i].progress);
    EXPECT_EQ(c->backgroundName(), "beijingtu");
  }
  EXPECT_EQ(list_->collectionView()->collectionViewLayout()->itemsPerRow(), 3);
}

TEST_F(WelfareVCtrTest, AnItemWithARedemptionCodeOpensItsPage) {
  struct Case {
    const char* card;
    const char* tubId;  // null: nothing opens
  };
  // The progress text does not decide: 话费劵 opens its page at 5 of 30 days, while 电影票劵, already
  // rewarded, opens nothing.
  const Case cases[] = {{"电影票劵", nullptr}, {"咖啡兑换", "21"}, {"话费劵", "23"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    open();
    ASSERT_TRUE(driver().tap(c.card));
    driver().runUntilIdle();
    auto page = presentedOver<ErWeiMaVCtr>();
    if (!c.tubId) {
      EXPECT_FALSE(page);
      EXPECT_EQ(requestCount("185"), 0u);
    } else {
      ASSERT_TRUE(page);
      EXPECT_EQ(page->tubId(), c.tubId);
      // The grid hands over the tubId alone; the other two inputs stay empty.
      EXPECT_EQ(page->userId(), "");
      EXPECT_EQ(page->typeId(), "");
      ASSERT_TRUE(waitForRequests("185"));
      EXPECT_EQ(asked("185", "tubId"), std::vector<std::string>{c.tubId});
    }
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    server_->clearRequests();
  }
}

TEST_F(WelfareVCtrTest, AnEmptyListSaysSoAndEveryAppearanceAsksAgain) {
  // The list of this user is empty, which brings up the label.
  open("10087");
  ASSERT_TRUE(list_->emptyLabel());
  EXPECT_EQ(list_->emptyLabel()->text(), "亲!您尚未完成任务");
  list_->limitMoney();
  driver().runUntilIdle();
  auto rules = presentedOver<ExplainWebVCtr>();
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->ID(), "101");
  EXPECT_EQ(rules->titleName(), "规则说明");
  rules->dismissViewControllerAnimatedCompletion(false);
  // The grid counts as appearing again once the dismissal has run its course, so the clock is
  // moved on by the length of the transition.
  driver().advance(ui::ViewController::kTransitionDuration);
  // Two in all: the request of the first showing and the one after the rules page closes.
  ASSERT_TRUE(waitForRequests("183", 2));
  // A second empty answer must not stack another label on the first.
  EXPECT_EQ(driver().findAll("亲!您尚未完成任务").size(), 1u);
}

}  // namespace
