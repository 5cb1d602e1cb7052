#include "content/SMDetailViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/MessageFixture.h"
#include "content/SystemMessageViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/MessageHUD.h"

namespace {

// Opens the detail without a message box and counts the "SystemMegSuccess" notifications it posts,
// which is how a box would learn that it has to reload.
class SMDetailViewControllerTest : public support::MessageFixture {
 protected:
  void SetUp() override {
    MessageFixture::SetUp();
    // Observing starts before a test opens the screen, so the post for the very first load is
    // counted too.
    posted_ = base::NotificationCenter::defaultCenter().observe(
        "SystemMegSuccess", [this](const base::Notification&) { ++posts_; });
  }
  // The detail pushed over a plain screen, as the message box pushes it.
  void open(long index, bool loggedIn = true) {
    if (loggedIn) logInAs("10086");
    detail_ = SMDetailViewController::create();
    // The position has to be set before the push, because the first "136" already carries it.
    detail_->setIndex(index);
    present(ui::ViewController::create());
    presentedStack()->pushViewController(detail_, false);
    driver().runUntilIdle();
  }
  void press(const char* button) {
    ASSERT_TRUE(driver().tap(button));
    driver().runUntilIdle();
  }

  std::shared_ptr<SMDetailViewController> detail_;
  base::Observer posted_;
  int posts_ = 0;
};

// Status 0 asks for the message at the index itself. Comparing whole vectors also proves that a
// single "136" went out.
TEST_F(SMDetailViewControllerTest, TheMessageAtItsPositionIsShownWithFourBlanksAndReported) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  EXPECT_EQ(asked("136", "user_id"), std::vector<std::string>{"10086"});
  EXPECT_EQ(asked("136", "index"), std::vector<std::string>{"1"});
  EXPECT_EQ(asked("136", "status"), std::vector<std::string>{"0"});
  EXPECT_EQ(detail_->title(), "系统消息");
  EXPECT_EQ(detail_->titleLabel()->text(), "回款通知");
  EXPECT_EQ(detail_->timeLabel()->text(), "2026-12-13 10:30:00");
  EXPECT_EQ(detail_->contentLabel()->text(),
            "    您投资的\"青岚稳盈12号\"本期回款1,250.00元已到账，请注意查收。");
  EXPECT_EQ(detail_->contentLabel()->frame().y(), 125);
  EXPECT_GT(detail_->contentLabel()->frame().height(), 20) << "two lines and the margin";
  EXPECT_EQ(detail_->messageId(), "501");
  // Position 1 has nothing before it and more messages after it, so one direction is closed and
  // the other open.
  EXPECT_FALSE(detail_->up());
  EXPECT_TRUE(detail_->down());
  EXPECT_EQ(posts_, 1);
}

TEST_F(SMDetailViewControllerTest, StepsBeforeAnyMessageSayWhereTheEndIsAndSendNothing) {
  // Queued ahead of open(), since the load it is meant to answer starts there.
  server_->enqueue("136", {.answer = Json{{"error", 1}, {"msg", "消息不存在"}}});
  open(4);
  ASSERT_TRUE(waitForRequests("136"));
  EXPECT_EQ(lastMessage(), "消息不存在");
  press("login_arrow_up");
  EXPECT_EQ(lastMessage(), "已经是第一条");
  press("login_arrow_down");
  EXPECT_EQ(lastMessage(), "已经是最后一条");
  // The count still stands at the one failed load: both arrows reported an end without asking the
  // server. A failed load posts no notification either.
  EXPECT_EQ(requestCount("136"), 1u);
  EXPECT_EQ(posts_, 0);
}

// A step sends the current position plus a direction, not the target: 1 with status 1 is answered
// with position 2, then 2 with status 2 leads back to position 1.
TEST_F(SMDetailViewControllerTest, AStepAsksFromThePositionTheLastAnswerGave) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  press("login_arrow_down");
  // The number is the total since the start of the test, so 2 means the first load and this step.
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_EQ(detail_->index(), 2);
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  press("login_arrow_up");
  ASSERT_TRUE(waitForRequests("136", 3));
  EXPECT_EQ(asked("136", "index"), (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(asked("136", "status"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(detail_->titleLabel()->text(), "回款通知");
}

// Position 3 holds id 503. Once it is deleted the screen asks with index 3 and status 2, which
// means the message before it, at position 2.
TEST_F(SMDetailViewControllerTest, ADeleteShowsTheServersWordThenTheMessageBeforeIt) {
  open(3);
  ASSERT_TRUE(waitForRequests("136"));
  press("loan_nopass");
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts()[0].message, "确定要删除此信息吗？");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  // Checked before the driver runs again, while the delete is still unanswered; the last line of
  // the test sees the button enabled once more.
  EXPECT_FALSE(detail_->deleteBtn()->isEnabled()) << "one delete at a time";
  ASSERT_TRUE(waitForRequests("82"));
  EXPECT_EQ(asked("82", "ids"), std::vector<std::string>{"503"});
  // The user travels as "id" in a delete but as "user_id" in a load.
  EXPECT_EQ(asked("82", "id"), std::vector<std::string>{"10086"});
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_TRUE(showedMessage("删除成功"));
  EXPECT_EQ(asked("136", "index").back(), "3");
  EXPECT_EQ(asked("136", "status").back(), "2");
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  EXPECT_EQ(posts_, 3) << "the first load, the delete and the load after it";
  EXPECT_TRUE(detail_->deleteBtn()->isEnabled());
}

// The messages of user "10086" as a server keeps them: the list ("81", ten to a page) and the message at a
// position ("136") answer from what is left, so a delete at the stand-in closes up the list as the server
// does. The stand-in remembers what was deleted for as long as it runs, so each shelf's ids start at
// `firstId` and a shelf never meets the deletes of an earlier one.
class MessageShelf {
 public:
  // Titles carry their original number, from which idOf() derives the id, so a message keeps its
  // id when others before it are removed.
  explicit MessageShelf(int count, std::int64_t firstId = 701) : firstId_(firstId) {
    for (int i = 1; i <= count; ++i) titles_.push_back("第" + std::to_string(i) + "条");
  }
  void remove(const std::string& title) { std::erase(titles_, title); }
  // Hands the server a snapshot. After remove() it has to be called again, or the server goes on
  // answering from the old list.
  void serve(standin::Server& server) const {
    server.setFixture("81", list());
    server.setFixture("136", positions());
  }
  // The first character takes three bytes in UTF-8, and stoi stops at the character after the
  // digits. With firstId_ 701 the second title gives 701 - 1 + 2 = 702.
  std::int64_t idOf(const std::string& title) const { return firstId_ - 1 + std::stoi(title.substr(3)); }

 private:
  // Takes an offset from 0, whereas the positions in "136" count from 1.
  Json message(std::size_t at) const {
    const auto& title = titles_[at];
    return {{"id", idOf(title)},
            {"title", title},
            {"read_status", "已读"},
            {"time", {{"time", 1797129000000LL}}},
            {"content", title + "的内容"}};
  }
  // An empty shelf yields no cases, so page 1 falls to the default: a successful answer with no
  // rows, not an error.
  Json list() const {
    Json cases = Json::array();
    for (std::size_t first = 0, page = 1; first < titles_.size(); first += 10, ++page) {
      Json items = Json::array();
      for (std::size_t i = first; i < std::min(first + 10, titles_.size()); ++i) items.push_back(message(i));
      cases.push_back({{"when", {{"id", "10086"}, {"currPage", std::to_string(page)}}},
                       {"answer", {{"error", 0}, {"msg", "成功"}, {"page", {{"page", items}}}}}});
    }
    return {{"cases", cases},
            {"default", {{"error", 0}, {"msg", "成功"}, {"page", {{"page", Json::array()}}}}}};
  }
  Json positions() const {
    Json cases = Json::array();
    const long count = static_cast<long>(titles_.size());
    // A position just past the end is asked for after the last message was deleted.
    for (long index = 1; index <= count + 1; ++index) {
      for (long status : {0L, 1L, 2L}) {
        // Status 1 means the message after the index, 2 the one before, 0 the index itself. With
        // two messages left, index 3 and status 2 give position 2.
        const long at = status == 1 ? index + 1 : status == 2 ? index - 1 : index;
        // Targets outside the list get no case and fall to the default error answer.
        if (at < 1 || at > count) continue;
        cases.push_back({{"when", {{"user_id", "10086"}, {"index", index}, {"status", status}}},
                         {"answer",
                          {{"error", 0},
                           {"msg", "成功"},
                           {"index", at},
                           {"up", at > 1},
                           {"down", at < count},
                           {"page", message(static_cast<std::size_t>(at - 1))}}}});
      }
    }
    return {{"cases", cases}, {"default", {{"error", 1}, {"msg", "消息不存在"}}}};
  }

  std::vector<std::string> titles_;
  std::int64_t firstId_;
};

// Starts from the message box and taps a row, so that a delete can be followed all the way back to
// the reloaded list.
class SMDetailDeleteTest : public support::MessageFixture {
 protected:
  std::vector<std::string> boxTitles() const {
    std::vector<std::string> out;
    for (const auto& m : box_->dataArrays()) out.push_back(m.titleName);
    return out;
  }
  bool onScreen(const std::string& text) const {
    const auto texts = driver_const().visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::shared_ptr<SystemMessageViewController> box_;
};

// Deleting the first message loads the same position again, which the next one has moved into;
// deleting a later one loads the one before. With no message left, or with the neighbour refused,
// the detail closes and the box is on top.
TEST_F(SMDetailDeleteTest, ADeleteShowsANeighbourOrGoesBackToTheBoxWithoutAnError) {
  struct Case {
    const char* name;
    int count;
    int position;                      // the row tapped in the box, from 1
    // An empty string stands for no load at all.
    const char* asked;                 // the "index" and "status" of the load after the delete
    std::optional<std::string> shown;  // the detail's message after it; none: back in the box
    std::vector<std::string> box;      // the box's rows after it
    bool neighbourRefused = false;     // the server has lost the neighbour meanwhile
  };
  const Case cases[] = {
      {"first", 3, 1, "1/0", "第2条", {"第2条", "第3条"}},
      {"middle", 3, 2, "2/2", "第1条", {"第1条", "第3条"}},
      {"last", 3, 3, "3/2", "第2条", {"第1条", "第2条"}},
      {"only", 1, 1, "", std::nullopt, {}},
      {"neighbour gone", 3, 2, "2/2", std::nullopt, {"第1条", "第3条"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases start at ids 701, 711, 721 and so on; with at most three messages each, their
    // ranges cannot overlap.
    MessageShelf shelf(c.count, 701 + 10 * (&c - cases));
    shelf.serve(*server_);
    // Request counts are totals, so each case has to start from zero for its waits to mean its own
    // requests.
    server_->clearRequests();
    logInAs("10086");
    box_ = present(SystemMessageViewController::create());
    ASSERT_TRUE(waitForRequests("81"));
    auto row = std::dynamic_pointer_cast<MessageBoxCell>(
        box_->listView()->cellForRowAtIndexPath({0, c.position - 1}));
    ASSERT_TRUE(row);
    const std::string deleted = row->titleName()->text();
    ASSERT_TRUE(driver().tap(deleted));
    ASSERT_TRUE(waitForRequests("136"));
    driver().advance(ui::ViewController::kTransitionDuration);
    auto detail = driver().topControllerAs<SMDetailViewController>();
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->titleLabel()->text(), deleted);

    // The server deletes, and its list closes up.
    shelf.remove(deleted);
    // Served before the delete is confirmed, so the load that follows "82" already meets the
    // closed-up list.
    shelf.serve(*server_);
    // Queued after the first load has been answered, so it is the load following the delete that
    // receives it.
    if (c.neighbourRefused) server_->enqueue("136", {.answer = Json{{"error", 1}, {"msg", "消息不存在"}}});
    // Clears the history, so the search for error messages below covers this delete alone.
    ui::MessageHUD::reset();
    ASSERT_TRUE(driver().tap("loan_nopass"));
    ASSERT_TRUE(driver().tapAlertButton("确定"));
    ASSERT_TRUE(waitForRequests("82"));
    EXPECT_EQ(asked("82", "ids"), std::vector<std::string>{std::to_string(shelf.idOf(deleted))});
    if (*c.asked) {
      ASSERT_TRUE(waitForRequests("136", 2));
    }
    driver().advance(ui::ViewController::kTransitionDuration);
    driver().runUntilIdle();

    if (*c.asked) {
      EXPECT_EQ(asked("136", "index").back() + "/" + asked("136", "status").back(), c.asked);
    } else {
      EXPECT_EQ(requestCount("136"), 1u) << "nothing left to ask for";
    }
    for (const auto& record : ui::MessageHUD::history())
      EXPECT_NE(record.form, ui::MessageHUD::Form::error) << record.text;
    EXPECT_TRUE(showedMessage("删除成功"));
    if (c.shown) {
      ASSERT_EQ(driver().topController().get(), detail.get()) << "the detail stays";
      EXPECT_EQ(detail->titleLabel()->text(), *c.shown);
      EXPECT_EQ(detail->messageId(), std::to_string(shelf.idOf(*c.shown)));
      // Where the detail stayed, the test goes back itself, so every case is compared in the box
      // from here on.
      tapBackItem();
      driver().advance(ui::ViewController::kTransitionDuration);
    }
    ASSERT_EQ(driver().topController().get(), box_.get()) << "back in the box";
    // The rows are compared after the refresh has ended, since until then the box may still hold
    // the old list.
    ASSERT_TRUE(runUntil([&] { return !ui::RefreshHeader::headerOf(box_->listView())->isRefreshing(); }))
        << "the box's reload never ended";
    driver().runUntilIdle();
    EXPECT_EQ(boxTitles(), c.box);
    EXPECT_FALSE(onScreen(deleted));
    EXPECT_EQ(onScreen("暂无记录"), c.box.empty());
    for (const auto& title : c.box) EXPECT_TRUE(onScreen(title)) << title;
    EXPECT_GE(requestCount("81"), 2u) << "the box reloaded after the delete";
    EXPECT_EQ(asked("81", "currPage").back(), "1");
    detail.reset();
    box_.reset();
  }
}

// A cancelled and then a refused delete must leave no trace: the step after them is handled as an
// ordinary load.
TEST_F(SMDetailViewControllerTest, AFailedDeleteLeavesTheNextAnswerALoad) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  // The cancelled attempt sends no "82", so this answer stays queued for the confirmed one.
  server_->enqueue("82", {.answer = Json{{"error", 1}, {"msg", "删除失败"}}});
  press("loan_nopass");
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  EXPECT_EQ(requestCount("82"), 0u);
  press("loan_nopass");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  ASSERT_TRUE(waitForRequests("82"));
  EXPECT_EQ(lastMessage(), "删除失败");
  press("login_arrow_down");
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  EXPECT_EQ(detail_->index(), 2);
  EXPECT_EQ(lastMessage(), "删除失败") << "the load is not shown as a delete's answer";
}

// The screen asks for a login in a message and sends no load.
TEST_F(SMDetailViewControllerTest, WithoutALoginNothingIsAsked) {
  open(1, /*loggedIn=*/false);
  EXPECT_EQ(lastMessage(), "亲，请登录！");
  EXPECT_EQ(requestCount("136"), 0u);
}

}  // namespace

namespace {

class SMDetailPictureTest : public support::MessageFixture {};

TEST_F(SMDetailPictureTest, TheThirdMessage) {
  logInAs("10086");
  auto detail = SMDetailViewController::create();
  detail->setIndex(3);
  present(ui::ViewController::create());
  presentedStack()->pushViewController(detail, false);
  // The picture is taken after the message has been requested, so that it does not show the bare
  // screen.
  ASSERT_TRUE(waitForRequests("136"));
  expectPicture("message_detail");
}

}  // namespace
