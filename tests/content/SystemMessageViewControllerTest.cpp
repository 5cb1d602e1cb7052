#include "content/SystemMessageViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/MessageFixture.h"
#include "content/SMDetailViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/focus/Accessibility.h"

namespace {

using Direction = ::testing::Driver::Direction;

// Holds the presented box and the gestures the tests share. Rows count from 0 here, while
// positions in "136" count from 1 and the fixture's ids from 501.
class SystemMessageViewControllerTest : public support::MessageFixture {
 protected:
  void open(bool loggedIn = true) {
    if (loggedIn) logInAs("10086");
    box_ = present(SystemMessageViewController::create());
    // Without a login no request goes out, so waiting for one would fail.
    if (loggedIn) {
      ASSERT_TRUE(waitForRequests("81"));
    }
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& m : box_->dataArrays()) out.push_back(m.titleName);
    return out;
  }
  // Gives null when the row has no message cell, so callers check the result before using it.
  std::shared_ptr<MessageBoxCell> cell(int row) {
    return std::dynamic_pointer_cast<MessageBoxCell>(box_->listView()->cellForRowAtIndexPath({0, row}));
  }
  void tapRow(int row) {
    auto c = cell(row);
    ASSERT_TRUE(c);
    ASSERT_TRUE(driver().tap(c->titleName()));
    driver().runUntilIdle();
  }
  // The clock is moved past the bar's animation so that its buttons are in place before a test
  // taps them.
  void enterEditMode() {
    ASSERT_TRUE(driver().tap("编辑"));
    driver().advance(SystemMessageViewController::kBarAnimation);
    ASSERT_TRUE(box_->isEditing());
  }
  // Waits, bounded, until the batch step's answer has come back.
  bool batchAnswered() {
    // The flag drops when the batch is answered or has failed; the idle run then lets follow-up
    // work finish before anything is compared.
    const bool done = runUntil([&] { return !box_->isBatchInFlight(); });
    driver().runUntilIdle();
    return done;
  }

  std::shared_ptr<SystemMessageViewController> box_;
};

// The pages hold 10, 3 and 0 rows. An empty page does not move the page number on, hence the
// sequence 1, 2, 3, 3.
TEST_F(SystemMessageViewControllerTest, PagesFollowOnePullUpAtATimeAndAnEmptyPageIsAskedAgain) {
  open();
  EXPECT_EQ(box_->title(), "系统消息");
  ASSERT_EQ(box_->dataArrays().size(), 10u);
  EXPECT_EQ(asked("81", "currPage"), std::vector<std::string>{"1"});
  EXPECT_EQ(asked("81", "id"), std::vector<std::string>{"10086"});
  auto first = cell(0);
  EXPECT_EQ(first->titleName()->text(), "回款通知");
  // The list shows month and day only; the detail shows the same message's time in full.
  EXPECT_EQ(first->timeLabel()->text(), "12-13");
  EXPECT_FALSE(first->statusImage()->isHidden()) << "an unread message shows its dot";
  EXPECT_TRUE(cell(2)->statusImage()->isHidden());
  // Outside edit mode a row carries no selection mark.
  EXPECT_TRUE(first->selectImage()->isHidden());

  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 2));
  EXPECT_EQ(box_->dataArrays().size(), 13u);
  EXPECT_EQ(box_->dataArrays().back().titleName, "账户安全提醒");
  // The third page is empty: nothing changes, and the next pull-up asks for it once more.
  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 3));
  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 4));
  EXPECT_EQ(asked("81", "currPage"), (std::vector<std::string>{"1", "2", "3", "3"}));
  EXPECT_EQ(box_->dataArrays().size(), 13u);

  pullDown(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 5));
  // Pulling down replaces the 13 loaded rows with the first page instead of adding to them.
  EXPECT_EQ(box_->dataArrays().size(), 10u);
}

TEST_F(SystemMessageViewControllerTest, WithoutALoginNothingIsAsked) {
  open(/*loggedIn=*/false);
  EXPECT_TRUE(showedMessage("请登录!"));
  EXPECT_EQ(requestCount("81"), 0u);
  EXPECT_TRUE(box_->dataArrays().empty());
}

// Row 2 is position 3 with id 503. It is already read, and "85" goes out for it all the same.
TEST_F(SystemMessageViewControllerTest, ARowOpensItsPositionAndMarksItsOwnMessageRead) {
  open();
  tapRow(2);
  auto detail = std::dynamic_pointer_cast<SMDetailViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitForRequests("85"));
  EXPECT_EQ(asked("85", "ids"), std::vector<std::string>{"503"});
  ASSERT_TRUE(waitForRequests("136"));
  EXPECT_EQ(asked("136", "index"), std::vector<std::string>{"3"});
  EXPECT_EQ(asked("136", "status"), std::vector<std::string>{"0"});
  EXPECT_EQ(box_->dataArrays()[2].status, "已读");

  // The first row is unread: its dot goes at once, before any answer.
  tapBackItem();
  // The transition has to end before a row of the list underneath can be tapped.
  driver().advance(ui::ViewController::kTransitionDuration);
  auto unread = cell(0);
  ASSERT_FALSE(unread->statusImage()->isHidden());
  // Tapped directly and not through tapRow(), which runs the driver until idle and would let an
  // answer in before the check.
  ASSERT_TRUE(driver().tap(unread->titleName()));
  EXPECT_EQ(box_->dataArrays()[0].status, "已读");
  // Lets the list lay its rows out again, so the cell read next reflects the changed status.
  box_->listView()->layoutIfNeeded();
  EXPECT_TRUE(cell(0)->statusImage()->isHidden());
}

// The dot is only drawn: the reader says 未读 first in an unread message's row, and nothing of it once read.
TEST_F(SystemMessageViewControllerTest, AnUnreadRowSaysSoFirstAndStopsOnceRead) {
  open();
  const auto rowSays = [&](int row) {
    auto c = cell(row);
    return c ? ui::accessibilityLabelOf(*c) : std::string();
  };
  ASSERT_FALSE(cell(0)->statusImage()->isHidden());
  // rfind with start 0 matches at the very beginning or not at all, so this tests for the prefix:
  // the unread word, a comma, then the title.
  EXPECT_EQ(
      rowSays(0).rfind(std::string(MessageBoxCell::kUnreadName) + ", " + box_->dataArrays()[0].titleName, 0),
      0u)
      << rowSays(0);
  int read = 0;
  // Stops at the first row without a cell, so the rows on screen are what gets checked.
  for (int row = 0; row < static_cast<int>(box_->dataArrays().size()) && cell(row); ++row) {
    const bool dot = !cell(row)->statusImage()->isHidden();
    read += !dot;
    // Holds in both directions: a row with a dot says the word, and a row without one does not.
    EXPECT_EQ(rowSays(row).find(MessageBoxCell::kUnreadName) != std::string::npos, dot) << rowSays(row);
  }
  // Guards the loop above, which would prove nothing about read rows had it met none.
  EXPECT_GT(read, 0) << "the box shows read messages too";
  ASSERT_TRUE(driver().tap(cell(0)->titleName()));
  driver().runUntilIdle();
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  box_->listView()->layoutIfNeeded();
  EXPECT_EQ(rowSays(0).find(MessageBoxCell::kUnreadName), std::string::npos) << rowSays(0);
}

// Posts the notification by hand with two pages loaded, so the drop from 13 rows to 10 shows that
// the list started over.
TEST_F(SystemMessageViewControllerTest, TheDetailsNotificationReloadsTheFirstPage) {
  open();
  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 2));
  base::NotificationCenter::defaultCenter().post("SystemMegSuccess");
  ASSERT_TRUE(waitForRequests("81", 3));
  EXPECT_EQ(asked("81", "currPage").back(), "1");
  EXPECT_EQ(box_->dataArrays().size(), 10u);
}

// The same reload caused by a real detail: its successful load posts the notification while the
// box lies beneath it.
TEST_F(SystemMessageViewControllerTest, ALoadedDetailReloadsTheFirstPageUnderIt) {
  open();
  tapRow(2);
  ASSERT_TRUE(std::dynamic_pointer_cast<SMDetailViewController>(presentedStack()->topViewController()));
  ASSERT_TRUE(waitForRequests("136"));
  ASSERT_TRUE(waitForRequests("81", 2));
  driver().runUntilIdle();
  EXPECT_EQ(asked("81", "currPage"), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(box_->dataArrays().size(), 10u);
}

// Rows 0 and 2 are chosen in each case. A refusal or a missing network leaves the rows and edit
// mode as they were; a confirmation removes both rows and ends edit mode.
TEST_F(SystemMessageViewControllerTest, SelectedRowsAreDeletedOnlyWhenTheServerConfirms) {
  struct Case {
    const char* name;
    std::optional<standin::Canned> canned;
    bool reachable;
    std::size_t rowsAfter;
    bool stillEditing;
    const char* message;
  };
  // The confirmed delete comes last: the stand-in keeps what it deleted.
  const Case cases[] = {
      {"refused", standin::Canned{.answer = Json{{"error", 1}, {"msg", "删除失败"}}}, true, 10, true,
       "删除失败"},
      {"no network", std::nullopt, false, 10, true, "无可用网络"},
      {"confirmed", std::nullopt, true, 8, false, "删除成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    holdValidToken();
    open();
    enterEditMode();
    EXPECT_FALSE(box_->bottomView()->isHidden());
    tapRow(0);
    tapRow(2);
    if (c.canned) server_->enqueue("82", *c.canned);
    ASSERT_TRUE(driver().tap("deleteBtn"));
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "删除");
    EXPECT_EQ(alerts[0].message, "确定要删除2条信息吗？");
    // Switched after the box has loaded and the alert is open, so the outage hits the delete and
    // not the page.
    net::Reachability::shared().forceState(c.reachable);
    ASSERT_TRUE(driver().tapAlertButton("确定"));
    // Until the server has answered, the rows stay and the bar's actions are off.
    EXPECT_EQ(box_->dataArrays().size(), 10u);
    if (c.reachable) {
      EXPECT_FALSE(driver().tryTap("deleteBtn"));
    }
    ASSERT_TRUE(batchAnswered());
    EXPECT_EQ(box_->dataArrays().size(), c.rowsAfter);
    EXPECT_EQ(box_->isEditing(), c.stillEditing);
    EXPECT_EQ(lastMessage(), c.message);
    // Without a network there may be no "82" to look at, and back() on an empty vector is
    // undefined.
    if (c.reachable) {
      EXPECT_EQ(asked("82", "ids").back(), "501,503");
    }
    if (c.rowsAfter == 8) {
      // With 501 and 503 gone, 502 and 504 lead the list, so index 1 now holds the former row 3.
      EXPECT_EQ(titles()[1], "提现申请已受理");
    }
    // Reachability is shared by the whole process, so it has to be restored before the next case
    // opens its box.
    net::Reachability::shared().forceState(true);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    server_->clearRequests();
  }
}

// After a dropped connection the box must forget the pending delete, or the next answer to "81"
// would be taken for the delete's. The 13 rows are the ten kept and the three of page 2.
TEST_F(SystemMessageViewControllerTest, AFailedDeleteLeavesTheNextPageAPage) {
  open();
  enterEditMode();
  tapRow(1);
  server_->enqueue("82", {.dropConnection = true});
  ASSERT_TRUE(driver().tap("deleteBtn"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  ASSERT_TRUE(batchAnswered());
  EXPECT_EQ(box_->dataArrays().size(), 10u);
  EXPECT_TRUE(box_->deleteBtn()->isEnabled());
  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 2));
  EXPECT_EQ(box_->dataArrays().size(), 13u) << "the page was taken as a page";
  EXPECT_FALSE(box_->isEditing()) << "a page that came ends the edit mode";
}

// After 602 and 604 are deleted the box holds eight rows up to 610, while the server's first page
// now reaches 612. Asking for page 2 straight away would bring 613 and skip 611 and 612, so page 1
// is asked again and the rows already held are not doubled.
TEST_F(SystemMessageViewControllerTest, AfterAConfirmedDeleteThePullUpMissesNoMessageThatMovedUp) {
  // The server's list of `count` messages from 601 on, ten to a page, without the deleted ones.
  const auto serverList = [](int count, const std::set<int>& deleted) {
    std::vector<Json> pages(3, Json::array());
    std::size_t position = 0;
    for (int id = 601; id < 601 + count; ++id) {
      if (deleted.contains(id)) continue;
      // The position advances for kept messages only, which closes the gaps; the cap at 2 puts
      // everything from the 21st message on into the third page.
      pages[std::min<std::size_t>(position++ / 10, 2)].push_back(Json{
          {"id", id}, {"title", "消息" + std::to_string(id)}, {"read_status", "已读"}, {"content", "内容"}});
    }
    Json cases = Json::array();
    for (std::size_t page = 0; page < pages.size(); ++page)
      cases.push_back({{"when", {{"id", "10086"}, {"currPage", std::to_string(page + 1)}}},
                       {"answer", {{"error", 0}, {"page", {{"page", pages[page]}}}}}});
    return Json{{"cases", cases}, {"default", {{"error", 0}, {"page", {{"page", Json::array()}}}}}};
  };
  server_->setFixture("81", serverList(13, {}));
  open();
  ASSERT_EQ(box_->dataArrays().size(), 10u);
  enterEditMode();
  tapRow(1);
  tapRow(3);
  ASSERT_TRUE(driver().tap("deleteBtn"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  ASSERT_TRUE(batchAnswered());
  ASSERT_EQ(asked("82", "ids").back(), "602,604");
  // From here the server answers with the closed-up list, in step with the delete it has just
  // confirmed.
  server_->setFixture("81", serverList(13, {602, 604}));

  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 2));
  pullUp(box_->listView());
  ASSERT_TRUE(waitForRequests("81", 3));
  std::vector<std::string> want;
  for (int id = 601; id < 614; ++id)
    if (id != 602 && id != 604) want.push_back("消息" + std::to_string(id));
  EXPECT_EQ(titles(), want) << "every message once, in the server's order";
  EXPECT_EQ(asked("81", "currPage"), (std::vector<std::string>{"1", "1", "2"}))
      << "the page that held the first deleted message is asked again";
}

// Delete answers an empty choice with a message, and mark opens no sheet. A sheet that was opened
// and cancelled must not send a mark either.
TEST_F(SystemMessageViewControllerTest, NothingChosenSendsNothing) {
  open();
  enterEditMode();
  ASSERT_TRUE(driver().tap("deleteBtn"));
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_EQ(lastMessage(), "请选择删除信息");
  ASSERT_TRUE(driver().tap("markBtn"));
  EXPECT_TRUE(driver().alerts().empty()) << "no sheet without a choice";
  // Cancelling the sheet sends nothing either.
  tapRow(4);
  ASSERT_TRUE(driver().tap("markBtn"));
  ASSERT_TRUE(driver().tap("取消"));
  driver().advance(ui::ActionSheet::kDismissDuration);
  driver().runUntilIdle();
  // The counts are unsigned, so a sum of zero means that none of the three requests was sent.
  EXPECT_EQ(requestCount("82") + requestCount("85") + requestCount("86"), 0u);
}

// Covers a user without messages, one with a full page, and one whose first load fails for want of
// a network. It presents the box itself because open() fixes the user and waits for "81".
TEST_F(SystemMessageViewControllerTest, EditingIsOfferedOnlyWhileTheBoxHoldsMessages) {
  struct Case {
    const char* user;
    bool reachable;
    std::size_t rows;
  };
  const Case cases[] = {{"10087", true, 0}, {"10086", true, 10}, {"10086", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.reachable ? "" : " without a network"));
    ui::MessageHUD::reset();
    logInAs(c.user);
    net::Reachability::shared().forceState(c.reachable);
    box_ = present(SystemMessageViewController::create());
    if (c.reachable) {
      ASSERT_TRUE(waitForRequests("81"));
    } else {
      // No request reaches the server in this case, so the message on screen is the sign that the
      // load has failed.
      ASSERT_TRUE(runUntil([&] { return lastMessage() == "无可用网络"; }));
    }
    driver().runUntilIdle();
    ASSERT_EQ(box_->dataArrays().size(), c.rows);
    EXPECT_EQ(driver().showsText("编辑"), c.rows > 0);
    if (c.rows == 0) {
      EXPECT_FALSE(driver().tryTap("编辑").tapped);
      EXPECT_FALSE(box_->isEditing());
    }
    net::Reachability::shared().forceState(true);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    server_->clearRequests();
  }
  EXPECT_EQ(requestCount("82") + requestCount("85") + requestCount("86"), 0u);
}

// Select all covers the ten loaded rows, not the whole box, so the first delete leaves 511 to 513
// and a second one is needed. The ids are sent one by one even though the alert speaks of all
// messages.
TEST_F(SystemMessageViewControllerTest, DeletingAllShowsWhatTheServerStillHoldsUntilItsBoxIsEmpty) {
  open();
  struct Step {
    const char* ids;
    std::vector<std::string> left;
  };
  // The server forgets what it deleted: 13 messages, ten on the first page.
  const Step steps[] = {
      {"501,502,503,504,505,506,507,508,509,510", {"生日祝福", "福利劵到账", "账户安全提醒"}},
      {"511,512,513", {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ids);
    // Cleared per step, so that a single "81" below can only be the reload after this step's
    // delete.
    server_->clearRequests();
    enterEditMode();
    ASSERT_TRUE(driver().tap("selectBtn"));
    EXPECT_TRUE(box_->isSelectAll());
    EXPECT_FALSE(box_->listView()->isUserInteractionEnabled());
    EXPECT_FALSE(driver().tryTap(cell(0)->titleName())) << "the list stands still";

    ASSERT_TRUE(driver().tap("deleteBtn"));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "确定要删除全部信息吗？");
    ASSERT_TRUE(driver().tapAlertButton("确定"));
    // Until the first page has come again, the box never claims to be empty.
    bool claimedEmpty = false;
    // The text is sampled on every turn of the wait, because a placeholder shown briefly between
    // the delete and the reload would be gone by the end.
    ASSERT_TRUE(runUntil([&] {
      claimedEmpty = claimedEmpty || driver().showsText("暂无记录");
      return requestCount("81") == 1 && !box_->pagedList()->isLoading() && !box_->isBatchInFlight();
    }));
    driver().runUntilIdle();
    // In the last step the box really is empty, so there the text is allowed at any time.
    EXPECT_FALSE(claimedEmpty && !step.left.empty());
    EXPECT_EQ(asked("82", "ids"), std::vector<std::string>{step.ids});
    EXPECT_EQ(asked("81", "currPage"), std::vector<std::string>{"1"});
    EXPECT_EQ(titles(), step.left);
    EXPECT_FALSE(box_->isSelectAll());
    EXPECT_FALSE(box_->isEditing());
    EXPECT_TRUE(box_->listView()->isUserInteractionEnabled());
    EXPECT_EQ(driver().showsText("暂无记录"), step.left.empty());
    EXPECT_EQ(driver().showsText("编辑"), !step.left.empty()) << "an empty box has nothing to edit";
  }
  // Once the server's box is empty, pulling down brings nothing back.
  pullDown(box_->listView());
  // The last step's reload is the first request counted and this pull is the second.
  ASSERT_TRUE(waitForRequests("81", 2));
  driver().runUntilIdle();
  EXPECT_TRUE(box_->dataArrays().empty());
  EXPECT_TRUE(driver().showsText("暂无记录"));
}

// One row is tapped by hand before select all, so the test also shows that a row already chosen
// stays chosen and is not toggled off.
TEST_F(SystemMessageViewControllerTest, RowsChosenBySelectAllLookAsChosenRowsDo) {
  open();
  enterEditMode();
  tapRow(1);
  ASSERT_TRUE(driver().tap("selectBtn"));
  box_->listView()->layoutIfNeeded();
  const auto visible = box_->listView()->indexPathsForVisibleRows();
  // Keeps the loop below from passing on an empty or nearly empty list.
  ASSERT_GE(visible.size(), 5u);
  for (const auto& path : visible) {
    auto c = cell(path.row);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isSelected()) << "row " << path.row;
    EXPECT_EQ(c->editingControl(), ui::TableViewCellEditingControl::selectionCircle);
    EXPECT_TRUE(c->selectImage()->isHidden()) << "the circle carries the mark, nothing covers the text";
  }
  // Every row is chosen, so the alert asks about all of them.
  ASSERT_TRUE(driver().tap("deleteBtn"));
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts()[0].message, "确定要删除全部信息吗？");
  ASSERT_TRUE(driver().tapAlertButton("取消"));

  // A second tap on the same button clears the whole choice, including the row tapped by hand.
  ASSERT_TRUE(driver().tap("selectBtn"));
  box_->listView()->layoutIfNeeded();
  for (const auto& path : visible) EXPECT_FALSE(cell(path.row)->isSelected()) << "row " << path.row;
  EXPECT_TRUE(box_->listView()->indexPathsForSelectedRows().empty());
  EXPECT_EQ(requestCount("82"), 0u);
}

// Rows 0 and 2 start as one unread and one read message, so the batch has to set both to the same
// state and not flip them. The local rows change on the confirmation; the reload comes later.
TEST_F(SystemMessageViewControllerTest, AMarkChangesTheRowsWhenConfirmedAndTheServersStatesFollow) {
  struct Case {
    const char* button;
    const char* opt;
    const char* status;
  };
  const Case cases[] = {{"标记为已读", "85", "已读"}, {"标记为未读", "86", "未读"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    open();
    enterEditMode();
    tapRow(0);
    tapRow(2);
    ASSERT_TRUE(driver().tap("markBtn"));
    ASSERT_TRUE(driver().tap(c.button));
    driver().advance(ui::ActionSheet::kDismissDuration);
    ASSERT_TRUE(waitForRequests(c.opt));
    ASSERT_TRUE(batchAnswered());
    EXPECT_EQ(asked(c.opt, "ids"), std::vector<std::string>{"501,503"});
    EXPECT_EQ(box_->dataArrays()[0].status, c.status);
    EXPECT_EQ(box_->dataArrays()[2].status, c.status);
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(lastMessage(), "标记成功");
    // Taken before the clock moves, so that the next "81" is certain to be the delayed reload and
    // not an earlier load.
    const auto loads = requestCount("81");
    driver().advance(SystemMessageViewController::kReloadAfterMark);
    ASSERT_TRUE(waitForRequests("81", loads + 1));
    EXPECT_EQ(asked("81", "currPage").back(), "1");
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    server_->clearRequests();
  }
}

// The same swipe is tried twice: before edit mode was ever used it opens nothing, and after
// entering and leaving edit mode it offers the delete button.
TEST_F(SystemMessageViewControllerTest, ASwipeDeletesOneMessageAtTheServerOnceEditModeWasUsed) {
  open();
  const auto rowView = [&](int row) { return std::static_pointer_cast<ui::View>(cell(row)); };
  ASSERT_TRUE(driver().swipe(rowView(1), Direction::left, 100));
  EXPECT_EQ(box_->listView()->indexPathShowingDeleteConfirmation(), std::nullopt);

  enterEditMode();
  // Leaves edit mode again, so the second swipe meets the list in its ordinary state.
  ASSERT_TRUE(driver().tap("取消"));
  driver().advance(SystemMessageViewController::kBarAnimation);
  ASSERT_TRUE(driver().swipe(rowView(1), Direction::left, 100));
  ASSERT_EQ(box_->listView()->indexPathShowingDeleteConfirmation(), (ui::IndexPath{0, 1}));
  ASSERT_TRUE(driver().tap("删除"));
  EXPECT_EQ(box_->dataArrays().size(), 10u) << "the row waits for the server";
  ASSERT_TRUE(waitForRequests("82"));
  EXPECT_EQ(asked("82", "ids"), std::vector<std::string>{"502"});
  // The row goes once the server has answered, and 503 moves up from row 2 to row 1.
  EXPECT_EQ(box_->dataArrays().size(), 9u);
  EXPECT_EQ(titles()[1], "充值到账");
}

}  // namespace

namespace {

class SystemMessagePictureTest : public support::MessageFixture {};

// Taps rows 0 and 2 after the bar has come to rest, so the picture does not depend on a moment of
// the animation.
TEST_F(SystemMessagePictureTest, EditModeWithTwoRowsChosen) {
  logInAs("10086");
  auto box = present(SystemMessageViewController::create());
  ASSERT_TRUE(waitForRequests("81"));
  ASSERT_TRUE(driver().tap("编辑"));
  driver().advance(SystemMessageViewController::kBarAnimation);
  for (int row : {0, 2}) {
    auto cell = std::dynamic_pointer_cast<MessageBoxCell>(box->listView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().tap(cell->titleName()));
  }
  expectPicture("message_box_edit");
}

// Chooses through the bar's button instead of row taps, to catch a difference in how the two kinds
// of choice are drawn.
TEST_F(SystemMessagePictureTest, SelectAllChoosesEveryRowAsATapWould) {
  logInAs("10086");
  auto box = present(SystemMessageViewController::create());
  ASSERT_TRUE(waitForRequests("81"));
  ASSERT_TRUE(driver().tap("编辑"));
  driver().advance(SystemMessageViewController::kBarAnimation);
  ASSERT_TRUE(driver().tap("selectBtn"));
  expectPicture("message_box_select_all");
}

}  // namespace
