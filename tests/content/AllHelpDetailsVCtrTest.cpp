/*
 * Opens the topic list of one help category, checks that request 6006 asks for it by the
 * category's key, and follows a tap on a row to the page with that row's id. The tests read the
 * result back through the table's cells and the page presented over the list. Refusals, empty
 * categories, rows without an id and a missing network are covered as well.
 */
#include "content/AllHelpDetailsVCtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/ContentFixture.h"
#include "platform/net/Reachability.h"
#include "platform/ui/views/TableView.h"

namespace {

using ::testing::ElementsAre;

class AllHelpDetailsVCtrTest : public support::ContentFixture {
 protected:
  // The type is set before presenting because the request carries it as its id. asks_ grows with
  // each call, so a second open in the same test waits for the second request and is not satisfied
  // by the first.
  std::shared_ptr<AllHelpDetailsVCtr> open(const std::string& type) {
    auto screen = AllHelpDetailsVCtr::create();
    screen->setType(type);
    present(screen);
    waitForRequests("6006", ++asks_);
    return screen;
  }
  std::vector<std::string> rowTitles(const std::shared_ptr<AllHelpDetailsVCtr>& screen) {
    std::vector<std::string> out;
    for (int i = 0; i < screen->tableView()->numberOfRowsInSection(0); ++i)
      out.push_back(screen->tableView()->cellForRowAtIndexPath({0, i})->textLabel()->text());
    return out;
  }
  std::size_t asks_ = 0;
};

TEST_F(AllHelpDetailsVCtrTest, TheCategorysTopicsAreAskedOnceByItsKeyAndListed) {
  auto screen = open("2");
  EXPECT_EQ(screen->title(), "帮助与反馈");
  EXPECT_THAT(asked("6006", "id"), ElementsAre("2"));
  EXPECT_THAT(asked("6006", "currPage"), ElementsAre("1"));
  EXPECT_THAT(rowTitles(screen), ElementsAre("借款需要哪些材料", "借款审核要多久"));
  EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), 45);
  EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
            ui::TableViewCellAccessoryType::disclosureIndicator);
  // Leaves two more seconds in which a repeated request would show up.
  driver().advance(2);
  EXPECT_EQ(server_->requestsWithOpt("6006").size(), 1u);
}

TEST_F(AllHelpDetailsVCtrTest, EveryRowOpensTheRepliesPathWithItsOwnId) {
  auto screen = open("1");
  // The topics of category 1 are numbered from 11, so row 0 opens id 11 and row 2 opens id 13.
  for (int row : {0, 2}) {
    ASSERT_TRUE(driver().tap(screen->tableView()->cellForRowAtIndexPath({0, row})));
    driver().runUntilIdle();
    auto page = openedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleName(), "服务中心");
    EXPECT_EQ(page->url(), server_->baseAddress() +
                               "/front/wealthinfomation/appNewDetails?id=" + std::to_string(11 + row));
    // Closes the page but keeps the list, so that openedPage cannot find the first row's page
    // after the second tap.
    presentedStack()->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(AllHelpDetailsVCtrTest, ARowWithoutAnIdOpensNothing) {
  // The first item has no id and the second a null one. The url ends in "id=", so a tap that went
  // ahead would open an address without a value.
  server_->enqueue(
      "6006",
      {.answer = Json{{"error", 0},
                      {"url", "/front/wealthinfomation/appNewDetails?id="},
                      {"list", Json::array({{{"title", "无编号"}}, {{"id", nullptr}, {"title", "空"}}})}}});
  auto screen = open("1");
  for (int row : {0, 1}) {
    ASSERT_TRUE(driver().tap(screen->tableView()->cellForRowAtIndexPath({0, row})));
    driver().runUntilIdle();
    EXPECT_FALSE(openedPage()) << row;
  }
}

TEST_F(AllHelpDetailsVCtrTest, ARefusalIsSaidAndAnEmptyCategoryShowsNoRows) {
  auto refused = open("9");
  EXPECT_EQ(lastMessage(), "分类不存在");
  EXPECT_TRUE(rowTitles(refused).empty());
  presenter_->dismissViewController(false);
  driver().runUntilIdle();

  // The refusal would otherwise still be the last message, and the empty category must be seen to
  // add none.
  ui::MessageHUD::reset();
  auto empty = open("42");
  EXPECT_TRUE(rowTitles(empty).empty());
  EXPECT_EQ(lastMessage(), "");
}

TEST_F(AllHelpDetailsVCtrTest, NoNetworkIsSaid) {
  holdValidToken();
  net::Reachability::shared().forceState(false);
  // open() does not fit here: it waits for a 6006 request, and without a network none arrives.
  auto screen = AllHelpDetailsVCtr::create();
  screen->setType("1");
  present(screen);
  EXPECT_EQ(lastMessage(), "无可用网络");
}

TEST_F(AllHelpDetailsVCtrTest, BackClosesTheList) {
  open("1");
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

}  // namespace
