#include "content/NewsViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "content/ActiveCell.h"
#include "content/ContentFixture.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/TableView.h"

namespace {

using ::testing::ElementsAre;

class NewsViewControllerTest : public support::ContentFixture {
 protected:
  void openList() {
    list_ = present(NewsViewController::create());
    settle();
  }
  // Waits for the client to exist and to have finished, then lets the screen take in the result.
  // The null check covers the time before a first request has created the client.
  void settle() {
    ASSERT_TRUE(runUntil([&] { return list_->requestClient() && !list_->requestClient()->isLoading(); }));
    driver().runUntilIdle();
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& m : list_->dataArray()) out.push_back(m.title);
    return out;
  }
  // Null when there is no such row on screen or its cell is of another type.
  std::shared_ptr<ActiveCell> row(int index) {
    return std::dynamic_pointer_cast<ActiveCell>(list_->tableView()->cellForRowAtIndexPath({0, index}));
  }
  // Counts the loading text among the messages shown so far, including overlays that are gone
  // again. The const_cast is needed because driver() cannot be called on a const fixture.
  long loadingOverlays() const {
    const auto messages = const_cast<NewsViewControllerTest*>(this)->driver().hudMessages();
    return std::count(messages.begin(), messages.end(), NewsViewController::kLoadingText);
  }

  std::shared_ptr<NewsViewController> list_;
};

TEST_F(NewsViewControllerTest, NewsComesPageByPageUnderTheNewsCategory) {
  openList();
  EXPECT_EQ(list_->title(), "新闻动态");
  EXPECT_THAT(titles(), ElementsAre("青岚贷完成银行资金存管系统升级", "关于元旦假期提现到账时间的公告",
                                    "青岚贷加入江南互联网金融协会"));
  EXPECT_EQ(list_->tableView()->rectForRowAtIndexPath({0, 0}).height(), ActiveCell::kHeight);
  ASSERT_TRUE(row(0));
  // The blank belongs to the eleven characters cut from a longer time; row 4 below has only ten to
  // show.
  EXPECT_EQ(row(0)->timeLabel()->text(), "2026-12-10 ");
  EXPECT_EQ(row(0)->bottomView()->shortLabel()->text(), "立即查看");
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(list_->view())) << "the first load's overlay is gone";

  // Page 1 brought three items and page 2 brings two more, which makes five. Page 3 is empty, and
  // pulling down starts again at page 1 and replaces the rows with its three.
  pullUp(list_->tableView());
  settle();
  ASSERT_EQ(list_->dataArray().size(), 5u);
  EXPECT_EQ(row(4)->timeLabel()->text(), "2026-10-28") << "a shorter time shows what there is";
  pullUp(list_->tableView());
  settle();
  EXPECT_EQ(list_->dataArray().size(), 5u) << "an empty page adds nothing";
  pullDown(list_->tableView());
  settle();
  EXPECT_EQ(list_->dataArray().size(), 3u);

  EXPECT_THAT(asked("6006", "currPage"), ElementsAre("1", "2", "3", "1"));
  EXPECT_THAT(asked("6006", "id"), ElementsAre("7", "7", "7", "7"));
  EXPECT_EQ(loadingOverlays(), 1) << "only the first load shows the overlay";
}

TEST_F(NewsViewControllerTest, EveryOddAnswerEndsTheOverlayAndTheRefresh) {
  struct Case {
    Json answer;
    const char* message;
  };
  // error must be exactly zero to count as success. 5e-324 is the smallest positive double and
  // would become 0 if cut to an integer; null and a word must not read as 0 either. Where msg is
  // missing or is no text, the standard message is shown.
  const Case cases[] = {
      {{{"error", -22}, {"msg", "账号已在别处登录"}}, "账号已在别处登录"},
      {{{"error", "-999.0"}}, "服务器繁忙,请稍后再试"},
      {{{"error", 5e-324}, {"msg", Json::array()}}, "服务器繁忙,请稍后再试"},
      {{{"error", nullptr}}, "服务器繁忙,请稍后再试"},
      {{{"error", "零"}, {"msg", "维护中"}}, "维护中"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // Clears away the screen of the round before, which this loop does not dismiss itself.
    ui::Application::reset();
    ui::MessageHUD::reset();
    server_->enqueue("6006", {.answer = c.answer});
    openList();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(list_->view()));
    EXPECT_FALSE(ui::RefreshHeader::headerOf(list_->tableView())->isRefreshing());
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(list_->dataArray().empty());
  }
}

TEST_F(NewsViewControllerTest, ARefusedLoadKeepsTheRowsAndAFailedPullUpSkipsNoPage) {
  openList();
  server_->enqueue("6006", {.answer = Json{{"error", 3}, {"msg", "新闻维护中"}}});
  pullDown(list_->tableView());
  settle();
  EXPECT_EQ(list_->dataArray().size(), 3u);
  EXPECT_EQ(lastMessage(), "新闻维护中");

  server_->enqueue("6006", {.answer = Json{{"error", 3}}});
  pullUp(list_->tableView());
  settle();
  EXPECT_EQ(lastMessage(), "服务器繁忙,请稍后再试");
  // This pull gets no answer at all, after one that was refused; both have to leave the page
  // number where it was.
  server_->enqueue("6006", {.dropConnection = true});
  pullUp(list_->tableView());
  settle();
  pullUp(list_->tableView());
  settle();
  EXPECT_EQ(list_->dataArray().size(), 5u);
  // In order: the opening, the refused pull down, then page 2 refused, dropped and finally loaded.
  // The number moves on only once a page has come.
  EXPECT_THAT(asked("6006", "currPage"), ElementsAre("1", "1", "2", "2", "2"));
}

TEST_F(NewsViewControllerTest, AFirstLoadThatFailsTakesTheOverlayAway) {
  struct Case {
    const char* name;
    bool reachable;
    const char* opt;  // the request whose answer goes wrong
    standin::Canned canned;
    const char* message;  // the last overlay message, "" for none
  };
  const Case cases[] = {
      {"transport failure", true, "6006", {.dropConnection = true}, ""},
      {"no network", false, "6006", {}, "无可用网络"},
      // The client takes answers labelled "text/plain" only.
      {"answer of another type", true, "6006", {.contentType = "application/json"}, ""},
      {"token answer of another type", true, "9000", {.contentType = "application/json"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    holdValidToken();
    // Without a stored token the client has to ask for one with request 9000 first, so that the
    // faulty answer hits this step and not the news request.
    if (std::string(c.opt) == "9000") store::CredentialStore::standard().remove("access_token");
    if (c.reachable) {
      // Queued only when a request can go out; without a network the reply would stay unused.
      server_->enqueue(c.opt, c.canned);
    } else {
      net::Reachability::shared().forceState(false);
    }
    openList();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(list_->view()));
    EXPECT_TRUE(list_->dataArray().empty());
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_FALSE(ui::RefreshHeader::headerOf(list_->tableView())->isRefreshing());
    // The forced state is shared and would otherwise also cut off the next round.
    net::Reachability::shared().forceState(true);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(NewsViewControllerTest, ANullListOnPageOneEmptiesTheListAndOnALaterPageAddsNothing) {
  openList();
  // Pulling up asks for page 2, where a null list counts as an empty page and the three rows stay.
  server_->enqueue("6006", {.answer = Json{{"error", 0}, {"list", nullptr}}});
  pullUp(list_->tableView());
  settle();
  EXPECT_EQ(list_->dataArray().size(), 3u);
  // The first null reply is used up, so the load of page 1 needs another.
  server_->enqueue("6006", {.answer = Json{{"error", 0}, {"list", nullptr}}});
  pullDown(list_->tableView());
  settle();
  EXPECT_TRUE(list_->dataArray().empty());
  EXPECT_EQ(list_->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(NewsViewControllerTest, ATapOpensTheItemsPageOnTheApiHost) {
  struct Case {
    Json item;
    const char* url;
    const char* want;  // the page's address after the base address; null: nothing opens
  };
  // The address is the base address, then the reply's url, then the id, which may be a number or a
  // text. Nothing opens without an id, nor for the last two urls, one starting with // and one
  // holding an @, although their items have ids.
  const Case cases[] = {
      {Json{{"id", 301}, {"title", "甲"}}, "/front/news?id=", "/front/news?id=301"},
      {Json{{"id", "298"}, {"title", "乙"}}, "/front/news/", "/front/news/298"},
      {Json{{"title", "无编号"}}, "/front/news?id=", nullptr},
      {Json{{"id", 5}, {"title", "别处"}}, "//elsewhere.example/news?id=", nullptr},
      {Json{{"id", 6}, {"title", "用户名"}}, "/front@elsewhere.example/", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    server_->enqueue("6006", {.answer = Json{{"error", 0}, {"url", c.url}, {"list", Json::array({c.item})}}});
    openList();
    ASSERT_TRUE(driver().tap(row(0)));
    driver().runUntilIdle();
    auto page = openedPage();
    if (c.want) {
      ASSERT_TRUE(page);
      EXPECT_EQ(page->url(), server_->baseAddress() + c.want);
      EXPECT_EQ(page->titleName(), "新闻动态");
    } else {
      EXPECT_FALSE(page);
    }
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
  // Five rounds, five requests: each comes from opening the list.
  EXPECT_EQ(server_->requestsWithOpt("6006").size(), std::size(cases)) << "a tap sends nothing";
}

TEST_F(NewsViewControllerTest, BackClosesTheList) {
  openList();
  // The list is the first screen of its stack, so going back takes the whole stack away.
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

TEST_F(NewsViewControllerTest, TheNewsListMatchesItsPicture) {
  // The clock is set before the list opens, so that what the screen draws from the current date is
  // the same in every run.
  setClockToSampleDay();
  openList();
  expectPicture("news_list");
}

}  // namespace
