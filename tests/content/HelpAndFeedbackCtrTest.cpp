#include "content/HelpAndFeedbackCtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/AllHelpDetailsVCtr.h"
#include "content/ContentFixture.h"
#include "content/HelpAndFeedbackCell.h"
#include "content/IdeaFeedbackVCtr.h"
#include "platform/base/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/focus/Accessibility.h"

namespace {

using ::testing::ElementsAre;

// A reply with `count` categories; category i has i % 5 topics (none, one, ..., four), titled by their
// position, with ids 100 * (i + 1) + j.
Json categories(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    Json topics = Json::array();
    // For i = 3 and j = 2 the id is 100 * 4 + 2 = 402, the number the topic test below expects in
    // the page address.
    for (int j = 0; j < i % 5; ++j)
      topics.push_back(
          {{"id", 100 * (i + 1) + j}, {"title", "话题" + std::to_string(i) + std::to_string(j)}});
    list.push_back(
        {{"typeName", "分类" + std::to_string(i)}, {"type", "k" + std::to_string(i)}, {"list", topics}});
  }
  return Json{{"error", 0}, {"dataList", list}};
}

class HelpAndFeedbackCtrTest : public support::ContentFixture {
 protected:
  void openCentre() {
    centre_ = present(HelpAndFeedbackCtr::create());
    // The count is cumulative: the first opening in a test waits for one request in all, a second
    // opening for two.
    waitForRequests("6003", ++asks_);
  }
  // Scrolls the section into view without animation and lets the layout settle before the lookup,
  // so that tiles further down can be read too. The result is null when no cell of this type is
  // found there.
  std::shared_ptr<HelpAndFeedbackCell> tile(int section) {
    centre_->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
        {section, 0}, ui::TableViewScrollPosition::none, false);
    driver().runUntilIdle();
    return std::dynamic_pointer_cast<HelpAndFeedbackCell>(
        centre_->tableView()->cellForRowAtIndexPath({section, 0}));
  }
  // The titles of the topic buttons a tile shows.
  std::vector<std::string> shownTopics(int section) {
    std::vector<std::string> out;
    // A tile keeps buttons it has no topic for and hides them, so they are skipped here; the
    // number of titles then equals the number of topics.
    for (const auto& button : tile(section)->topicButtons())
      if (!button->isHidden()) out.push_back(button->currentTitle());
    return out;
  }
  // Uncovers the help centre again, which a test needs before it can tap another tile.
  void closeWhatIsOver() {
    presentedStack()->dismissViewController(false);
    driver().runUntilIdle();
  }

  std::shared_ptr<HelpAndFeedbackCtr> centre_;
  std::size_t asks_ = 0;
};

TEST_F(HelpAndFeedbackCtrTest, TheSampleCategoriesShowAsTiles) {
  openCentre();
  EXPECT_EQ(centre_->title(), "帮助与反馈");
  ASSERT_EQ(centre_->tableView()->numberOfSections(), 4);
  EXPECT_EQ(centre_->tableView()->rectForRowAtIndexPath({0, 0}).height(), 81);
  EXPECT_EQ(centre_->tableView()->rectForHeaderInSection(0).height(), 10);
  EXPECT_EQ(tile(0)->iconName()->text(), "账户管理");
  // Six characters show whole; seven are cut to six and "...".
  EXPECT_THAT(shownTopics(0),
              ElementsAre("如何注册青岚...", "忘记登录密码...", "如何设置手势...", "怎样修改绑定..."));
  EXPECT_THAT(shownTopics(3), ElementsAre("本息保障", "资金托管", "风险备用金"));
  EXPECT_EQ(HelpAndFeedbackCell::shownTitle("新增取现卡绑"), "新增取现卡绑");
  // A category's button carries a negative tag and a topic's button the topic's id, so the sign
  // tells the two kinds apart.
  EXPECT_EQ(tile(0)->mainBtn()->tag(), -1);
  EXPECT_EQ(tile(2)->topicButtons()[3]->tag(), 34);
  EXPECT_EQ(tile(0)->topicButtons()[2]->tag(), 13) << "an id given as text";
}

// A topic cut short on screen is read whole; a short one as shown.
TEST_F(HelpAndFeedbackCtrTest, ATopicCutOnScreenIsReadWhole) {
  openCentre();
  // Section 0 has titles that are cut, section 3 titles short enough to show whole, so both cases
  // go through the same checks.
  for (int section : {0, 3}) {
    const auto& buttons = tile(section)->topicButtons();
    for (const auto& button : buttons) {
      if (button->isHidden()) continue;
      const std::string said = ui::accessibilityLabelOf(*button);
      const std::string shown = button->currentTitle();
      EXPECT_EQ(said.find("..."), std::string::npos) << said;
      // Cutting the spoken label must give exactly the visible title, which also fails for a label
      // taken from another topic.
      EXPECT_EQ(HelpAndFeedbackCell::shownTitle(said), shown) << "what is read is what was cut: " << said;
    }
  }
  // The length is taken with nsLength because size() counts bytes: a Chinese character takes three
  // in UTF-8, so even a title of three characters would have a size above 6.
  EXPECT_GT(base::nsLength(ui::accessibilityLabelOf(*tile(0)->topicButtons()[0])), 6u);
}

TEST_F(HelpAndFeedbackCtrTest, AnyNumberOfCategoriesAndShortTopicListsShowWhatThereIs) {
  // Six goes one past the cycle of five: section 5 has 5 % 5 = 0 topics and the same bar and icon
  // as section 0.
  for (int count : {0, 3, 4, 6}) {
    SCOPED_TRACE(count);
    // A queued reply serves one request, so each round needs its own; without it the sample
    // categories would come.
    server_->enqueue("6003", {.answer = categories(count)});
    openCentre();
    ASSERT_EQ(centre_->tableView()->numberOfSections(), count);
    for (int s = 0; s < count; ++s) {
      SCOPED_TRACE(s);
      auto cell = tile(s);
      // Everything below dereferences the cell, so a missing one has to end the test here.
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->iconName()->text(), "分类" + std::to_string(s));
      EXPECT_EQ(shownTopics(s).size(), static_cast<std::size_t>(s % 5));
      // The bar and icon follow the tile's position, from the first again after the fifth.
      EXPECT_EQ(cell->colorView()->image()->name(), HelpAndFeedbackCell::kBarImages[s % 5]);
      EXPECT_EQ(cell->iconImg()->image()->name(), HelpAndFeedbackCell::kIconImages[s % 5]);
      EXPECT_EQ(cell->colorView()->frame().width(), 5);
      EXPECT_EQ(cell->colorView()->frame().height(), 81);
    }
    // The feedback button does not depend on the categories and has to be there for a count of 0
    // as well.
    EXPECT_TRUE(driver().showsText("意见反馈"));
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(HelpAndFeedbackCtrTest, ACategoryOpensItsTopicsAndATopicItsPage) {
  // Every appearance asks again: the categories stay the same.
  server_->setFixture("6003", categories(6));
  openCentre();
  ASSERT_TRUE(driver().tap(tile(1)->mainBtn()));
  driver().runUntilIdle();
  auto topics = presentedOver<AllHelpDetailsVCtr>();
  ASSERT_TRUE(topics);
  EXPECT_EQ(topics->type(), "k1");
  closeWhatIsOver();

  // Index 2 is the last of the three topics of tile 3.
  ASSERT_TRUE(driver().tap(tile(3)->topicButtons()[2]));
  driver().runUntilIdle();
  auto page = openedPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->titleName(), "服务中心");
  EXPECT_EQ(page->url(), server_->baseAddress() + "/front/wealthinfomation/appNewDetails?id=402");
  closeWhatIsOver();

  // The sixth tile's large button is past the categories that open.
  ASSERT_TRUE(driver().tap(tile(5)->mainBtn()));
  driver().runUntilIdle();
  EXPECT_FALSE(presentedStack()->presentedViewController());
}

// 0 counts as a real id. Were a missing or empty id turned into 0, tapping such a topic would open
// the page that belongs to the first one.
TEST_F(HelpAndFeedbackCtrTest, ATopicWithIdZeroOpensItsPageAndOneWithoutAnIdOpensNothing) {
  // A negative id would pass for a category's tag.
  const Json topics = Json::array({{{"id", 0}, {"title", "首条"}},
                                   {{"title", "无编号"}},
                                   {{"id", ""}, {"title", "空编号"}},
                                   {{"id", -1}, {"title", "负编号"}}});
  server_->setFixture(
      "6003", Json{{"error", 0},
                   {"dataList", Json::array({{{"typeName", "常见问题"}, {"type", "1"}, {"list", topics}}})}});
  openCentre();
  // These three come before the topic that opens, because "nothing is presented" can only be
  // checked while no page is up.
  for (const char* title : {"无编号", "空编号", "负编号"}) {
    ASSERT_TRUE(driver().tap(title));
    driver().runUntilIdle();
    EXPECT_FALSE(presentedStack()->presentedViewController()) << title;
  }
  ASSERT_TRUE(driver().tap("首条"));
  driver().runUntilIdle();
  ASSERT_TRUE(openedPage());
  EXPECT_EQ(openedPage()->url(), server_->baseAddress() + "/front/wealthinfomation/appNewDetails?id=0");
}

TEST_F(HelpAndFeedbackCtrTest, ARefusedRefreshKeepsTheTilesAndSaysWhy) {
  openCentre();
  server_->enqueue("6003", {.answer = Json{{"error", 5}, {"msg", "帮助中心维护中"}}});
  centre_->headerRereshing();
  waitForRequests("6003", ++asks_);
  EXPECT_EQ(centre_->data().size(), 4u);
  EXPECT_EQ(lastMessage(), "帮助中心维护中");

  // This reply reports success but has no dataList, so the four categories are dropped, whereas
  // the refusal above left them in place.
  server_->enqueue("6003", {.answer = Json{{"error", 0}}});
  centre_->headerRereshing();
  waitForRequests("6003", ++asks_);
  EXPECT_TRUE(centre_->data().empty()) << "a reply without categories has none";
  EXPECT_FALSE(ui::RefreshHeader::headerOf(centre_->tableView())->isRefreshing());
}

TEST_F(HelpAndFeedbackCtrTest, NoNetworkIsSaidAndTheHeaderStops) {
  holdValidToken();
  net::Reachability::shared().forceState(false);
  // openCentre is not used here: it waits for a 6003 request, which cannot be counted on without a
  // network.
  centre_ = present(HelpAndFeedbackCtr::create());
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_FALSE(ui::RefreshHeader::headerOf(centre_->tableView())->isRefreshing());
}

TEST_F(HelpAndFeedbackCtrTest, TheFeedbackButtonPushesTheFormAndComingBackRefreshes) {
  openCentre();
  ASSERT_TRUE(driver().tap("意见反馈"));
  // The push is animated, so the clock has to run for the length of the transition before the form
  // is looked up.
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(std::dynamic_pointer_cast<IdeaFeedbackVCtr>(presentedStack()->topViewController()));
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(presentedStack()->topViewController(), centre_) << "back from the form keeps the help centre";
  // The opening made the first request; appearing again after the form has to make the second.
  EXPECT_TRUE(waitForRequests("6003", ++asks_));
}

TEST_F(HelpAndFeedbackCtrTest, TheHelpCentreMatchesItsPicture) {
  // No reply is set up, so the picture is compared with the four sample categories on screen.
  openCentre();
  expectPicture("help_centre");
}

}  // namespace
