/*
 * Drives a PagedList against a loopback server and checks which pages it asks for, which rows are
 * held afterwards and when the refresh strips stop. A test queues its answers first, starts a load
 * by attaching the list or by working a strip, then lets settle() run the loop until nothing is
 * loading. Rows reach rows_ through the callback handed to PagedList::create, so they show what
 * the list passed on, while pagesAsked() shows what the server was sent. Delayed answers keep a
 * request in flight for the tests of overlap, cancelling and release.
 */
#include "core/widgets/PagedList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "platform/base/value.h"
#include "platform/net/Reachability.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/ScrollView.h"
#include "support/ServerWorld.h"

namespace {

using ::testing::ElementsAre;

// A list screen reduced to what paging needs: a scroll view with the strips, and the rows taken so far
// (the "name" of each item), against the loopback server.
class PagedListTest : public testing::AppTest {
 protected:
  // The list is made here but not attached, because attaching starts the first load at once and
  // each test has to queue its answers before that.
  void SetUp() override {
    AppTest::SetUp();
    // The clock starts on a whole second and in a fixed zone eight hours ahead of UTC, so neither
    // fractions of a second nor the machine's own zone play a part.
    clock().set(std::floor(base::RealClock().now()));
    clock().setTimeZone(base::TimeZone::fixed(8 * 3600));
    world_.setUp("qinglan-paged-");
    screen_ = ui::ViewController::create();
    window_ = showInWindow(screen_);
    scroll_ = ui::ScrollView::create(screen_->view()->bounds());
    screen_->view()->addSubview(scroll_);
    // The returned bool tells the list whether the page counts as taken. After false, currPage()
    // stays where it was and the next pull-up asks for the same page again.
    list_ = PagedList::create({{"OPT", "4001"}, {"kind", "all"}}, [this](const Json& answer, long page) {
      const Json& items = answer.contains("list") ? answer["list"] : Json();
      // Refuses just the answer whose "list" is present but null. An empty array passes and counts
      // as a page.
      if (items.is_null() && answer.contains("list")) return false;
      // Page one replaces the rows and later pages append. Clearing here, rather than when the
      // pull-down starts, keeps the old rows until an accepted answer is in hand.
      if (page == 1) rows_.clear();
      for (const auto& item : base::listOf(items)) rows_.push_back(base::textOf(item, "name"));
      return true;
    });
  }

  // The list goes before the server stops, since releasing it cancels a request still in flight.
  // The world is finished after the base class has torn down.
  void TearDown() override {
    list_.reset();
    world_.stopServer();
    AppTest::TearDown();
    world_.finish();
  }

  // Builds a successful answer: page({"a"}) gives {"error": 0, "list": [{"name": "a"}]}. Starting
  // from Json::array() makes page({}) carry an empty array and not null, a difference the callback
  // acts on.
  static Json page(std::initializer_list<const char*> names) {
    Json list = Json::array();
    for (const char* name : names) list.push_back({{"name", name}});
    return {{"error", 0}, {"list", list}};
  }
  // Queues under "4001", the OPT value the fixture's list sends. A delay holds the answer back so
  // that a test can act while the request is in flight.
  void answerNext(Json answer, double delay = 0) {
    world_.server->enqueue("4001", standin::Canned{.answer = std::move(answer), .delaySeconds = delay});
  }
  bool settle() {
    return driver().runUntil([&] { return !list_->isLoading(); });
  }
  // Page numbers are compared as text, in the order the requests are listed by the server, so a
  // repeated or skipped page shows up directly.
  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> pages;
    for (const auto& r : world_.server->requestsWithOpt("4001")) pages.push_back(r.params.at("currPage"));
    return pages;
  }
  // Both strips are looked up on the scroll view at each call, so use them after
  // attachToScrollView, as the tests do.
  std::shared_ptr<ui::RefreshHeader> header() const { return ui::RefreshHeader::headerOf(scroll_); }
  std::shared_ptr<ui::RefreshFooter> footer() const { return ui::RefreshFooter::footerOf(scroll_); }

  support::ServerWorld world_;
  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<PagedList> list_;
  std::vector<std::string> rows_;
};

TEST_F(PagedListTest, AttachingLoadsPageOneThenPullUpAppendsAndPullDownReplaces) {
  answerNext(page({"a", "b"}));
  answerNext(page({"c"}));
  answerNext(page({"x"}));

  list_->attachToScrollView(scroll_);
  EXPECT_TRUE(header()->isRefreshing()) << "the first load shows the header";
  ASSERT_TRUE(settle());
  EXPECT_FALSE(header()->isRefreshing());
  EXPECT_THAT(rows_, ElementsAre("a", "b"));

  // Starting the strip in code stands in for the pull gesture. With page 1 taken, the footer asks
  // for 1 + 1 = 2.
  footer()->beginRefreshing();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(footer()->isRefreshing());
  EXPECT_THAT(rows_, ElementsAre("a", "b", "c"));
  EXPECT_EQ(list_->currPage(), 2);

  // The header goes back to page 1 whatever page was reached, and its answer replaces a, b and c.
  header()->beginRefreshing();
  ASSERT_TRUE(settle());
  EXPECT_THAT(rows_, ElementsAre("x"));
  EXPECT_EQ(list_->currPage(), 1);
  EXPECT_THAT(pagesAsked(), ElementsAre("1", "2", "1"));
  for (const auto& r : world_.server->requestsWithOpt("4001")) {
    EXPECT_EQ(r.params.at("kind"), "all") << "the list's own parameters go with every page";
  }
}

TEST_F(PagedListTest, TheWheelTurnedPastTheEndAsksForTheNextPageOnceAsAPullUpDoes) {
  answerNext(page({"a", "b"}));
  // The delay keeps page 2 in flight during the second turn past the end. Without it that turn
  // could come after the load and rightly ask for page 3.
  answerNext(page({"c"}), 0.2);
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());
  scroll_->setContentSize(ui::Size{320, 2000});
  const ui::Point down{0, 120};
  // The assertion also guards the loop: a turn that is refused ends the test instead of repeating
  // for ever.
  while (scroll_->contentOffset().y < scroll_->maximumContentOffset().y)
    ASSERT_TRUE(scroll_->scrollByWheel(down));
  EXPECT_THAT(pagesAsked(), ElementsAre("1")) << "reaching the end asks for nothing";
  EXPECT_TRUE(scroll_->scrollByWheel(down));
  EXPECT_TRUE(scroll_->scrollByWheel(down)) << "a turn while the page loads is the same turn's";
  ASSERT_TRUE(settle());
  EXPECT_THAT(pagesAsked(), ElementsAre("1", "2"));
  EXPECT_THAT(rows_, ElementsAre("a", "b", "c"));
}

// An empty array is an accepted page, so the count moves from 1 to 2 to 3 although no row is
// added. Compare the null list further down, which leaves the count alone.
TEST_F(PagedListTest, AnEmptyPageIsTakenSoTheNextPullUpAsksOneFurther) {
  answerNext(page({"a"}));
  answerNext(page({}));
  answerNext(page({}));
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());
  for (int i = 0; i < 2; ++i) {
    list_->footerRereshing();
    ASSERT_TRUE(settle());
  }
  EXPECT_THAT(rows_, ElementsAre("a"));
  EXPECT_THAT(pagesAsked(), ElementsAre("1", "2", "3"));
}

TEST_F(PagedListTest, AFailedPullUpEndsTheStripsKeepsTheRowsAndAsksTheSamePageAgain) {
  using Canned = standin::Canned;
  struct Case {
    const char* name;
    std::optional<Canned> answer;  // none: the network is unreachable
    std::vector<std::string> messages;
  };
  // A number and a string both serve as error codes, and an answer with no "error" at all is a
  // failure even though it brings a list. A dropped connection is expected to show no message.
  const std::vector<Case> cases = {
      {"server error with msg", Canned{.answer = Json{{"error", 3}, {"msg", "参数错误"}}}, {"参数错误"}},
      {"server error without msg", Canned{.answer = Json{{"error", "-1"}}}, {"服务器繁忙,请稍后再试"}},
      {"answer without error", Canned{.answer = Json{{"list", Json::array()}}}, {"服务器繁忙,请稍后再试"}},
      {"dropped connection", Canned{.dropConnection = true}, {}},
      {"unreachable network", std::nullopt, {"无可用网络"}},
  };
  answerNext(page({"a"}));
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round begins with a good pull-down, which brings the rows back to "a" and the count to
    // 1 after the previous round ended with "b" on page 2.
    answerNext(page({"a"}));
    header()->beginRefreshing();
    ASSERT_TRUE(settle());
    // Cleared after the good load, so the messages compared below come from the failing pull-up
    // alone.
    ui::ProgressHUD::clearHistory();
    ui::MessageHUD::reset();

    if (c.answer) {
      world_.server->enqueue("4001", *c.answer);
    } else {
      // No answer is queued in this case, so that the next one in line is the page meant for the
      // retry.
      net::Reachability::shared().forceState(false);
    }
    footer()->beginRefreshing();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(footer()->isRefreshing());
    EXPECT_THAT(rows_, ElementsAre("a"));
    EXPECT_EQ(list_->currPage(), 1);
    EXPECT_EQ(driver().hudMessages(), c.messages);

    // Must come before the retry, or the round without a network would fail a second time.
    net::Reachability::shared().forceState(true);
    answerNext(page({"b"}));
    footer()->beginRefreshing();
    ASSERT_TRUE(settle());
    EXPECT_THAT(rows_, ElementsAre("a", "b"));
    EXPECT_EQ(pagesAsked().back(), "2") << "no page is skipped after the failure";
  }
}

TEST_F(PagedListTest, AFailedPullDownLeavesTheEarlierRowsShown) {
  answerNext(page({"a", "b"}));
  // This answer has no "list", so the callback, if it were run, would clear the rows for page 1.
  // Their survival shows that an error answer does not reach the callback.
  answerNext({{"error", 1}, {"msg", "系统维护中"}});
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());
  header()->beginRefreshing();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(header()->isRefreshing());
  EXPECT_THAT(rows_, ElementsAre("a", "b"));
  EXPECT_THAT(driver().hudMessages(), ElementsAre("系统维护中"));
}

// The callback returns false for the null list, so the count stays at 1 and the second pull-up
// asks for 1 + 1 = 2 again, giving 1, 2, 2.
TEST_F(PagedListTest, APageThatBringsNoListIsNotCountedAsTaken) {
  answerNext(page({"a"}));
  answerNext({{"error", 0}, {"list", nullptr}});
  answerNext(page({"b"}));
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());
  list_->footerRereshing();
  ASSERT_TRUE(settle());
  EXPECT_EQ(list_->currPage(), 1);
  list_->footerRereshing();
  ASSERT_TRUE(settle());
  EXPECT_THAT(rows_, ElementsAre("a", "b"));
  EXPECT_THAT(pagesAsked(), ElementsAre("1", "2", "2"));
}

TEST_F(PagedListTest, APullDownDropsThePullUpInFlightSoItsLateAnswerIsNeverAppended) {
  answerNext(page({"a"}));
  list_->attachToScrollView(scroll_);
  ASSERT_TRUE(settle());

  answerNext(page({"stale"}), 0.4);
  footer()->beginRefreshing();
  // Waits until the server has the pull-up's request. Only then is it truly in flight, and
  // "fresh", queued next, cannot be handed to it by mistake.
  ASSERT_TRUE(driver().runUntil([&] { return pagesAsked().size() == 2; }));
  answerNext(page({"fresh"}));
  header()->beginRefreshing();
  EXPECT_FALSE(footer()->isRefreshing()) << "the dropped pull-up does not keep spinning";
  ASSERT_TRUE(settle());
  EXPECT_THAT(rows_, ElementsAre("fresh"));

  // Give the held answer time to arrive: it must reach nobody.
  base::RunLoop::main().runUntil([] { return false; }, 0.8);
  // The wait of 0.8 is twice the 0.4 for which "stale" was held, so the late answer has had its
  // chance to be appended.
  EXPECT_THAT(rows_, ElementsAre("fresh"));
  EXPECT_EQ(list_->currPage(), 1);
}

TEST_F(PagedListTest, APullUpWhileARequestIsInFlightIsRefusedAndItsStripEnds) {
  answerNext(page({"a"}), 0.3);
  list_->attachToScrollView(scroll_);
  footer()->beginRefreshing();
  EXPECT_FALSE(footer()->isRefreshing());
  // The refused pull-up must not advance the requested page to 2 while page 1 is still on its way.
  EXPECT_EQ(list_->requestedPage(), 1);
  ASSERT_TRUE(settle());
  EXPECT_THAT(rows_, ElementsAre("a"));
  EXPECT_THAT(pagesAsked(), ElementsAre("1"));
}

TEST_F(PagedListTest, AListThatGoesAwayCancelsItsRequestAndIsNeverCalledBack) {
  bool called = false;
  // A list of its own, apart from the fixture's, so that the test holds the sole strong reference
  // and can release it in mid-request.
  auto list = PagedList::create({{"OPT", "4001"}}, [&](const Json&, long) { return called = true; });
  answerNext(page({"a"}), 0.3);
  list->headerRereshing();
  std::weak_ptr<PagedList> weak = list;
  list.reset();
  EXPECT_TRUE(weak.expired()) << "nothing keeps a gone list alive";
  base::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_FALSE(called);
}

TEST_F(PagedListTest, CancelEndsTheStripsAndDropsTheAnswer) {
  answerNext(page({"late"}), 0.3);
  list_->attachToScrollView(scroll_);
  // The checks follow with no turn of the loop between, so cancel() has to end the strip and the
  // loading state before it returns.
  list_->cancel();
  EXPECT_FALSE(header()->isRefreshing());
  EXPECT_FALSE(list_->isLoading());
  base::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_TRUE(rows_.empty());
}

}  // namespace

namespace {

TEST_F(PagedListTest, AClosedGateSendsNothingAndEndsTheStripsUntilItOpens) {
  bool open = false;
  // The gate captures open by reference, so changing the variable is enough to open it. The list
  // learns of the change when it next asks the gate, here on the pull-down.
  list_->setLoadGate([&] { return open; });
  list_->attachToScrollView(scroll_);
  EXPECT_FALSE(header()->isRefreshing());
  footer()->beginRefreshing();
  EXPECT_FALSE(footer()->isRefreshing());
  EXPECT_FALSE(list_->isLoading());
  // Lets the loop run out first, so that a request sent despite the gate would have been seen by
  // the server.
  driver().runUntilIdle();
  EXPECT_TRUE(world_.server->requestsWithOpt("4001").empty());

  open = true;
  answerNext(page({"a"}));
  header()->beginRefreshing();
  ASSERT_TRUE(settle());
  EXPECT_THAT(rows_, ElementsAre("a"));
  EXPECT_THAT(pagesAsked(), ElementsAre("1"));
}

}  // namespace
