/*
 * Drives the screen that lists one kind of record at a time and changes kind through the menu at
 * its top. Tests open it with a kind code and menu row, then act through taps and pull gestures
 * and wait for the list to settle. They check the requests sent, the rows shown and the screens
 * opened. A tapped row presents its screen over the records, so that screen has to be closed
 * before the list can be touched again.
 */
#include "invest/LookAllRecordVCtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/widgets/NoDataView.h"
#include "invest/InvestRoadScreens.h"
#include "invest/RecordsFixture.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/views/ImageView.h"

namespace {

using ::testing::ElementsAre;
using Screen = ScreenFactory::Screen;

// The records by kind as the account tab's shortcuts open them: presented in a navigation controller of
// their own with a kind code and its menu row.
class LookAllRecordVCtrTest : public invest_test::RecordsFixture {
 protected:
  void open(const std::string& opt, long index) {
    root_ = ui::ViewController::create();
    window_ = showInWindow(root_);
    records_ = LookAllRecordVCtr::create();
    // The kind and its menu row are set before the screen is presented, because its first request
    // already uses them. The two must belong together, as "42" and row 2 do.
    records_->setOPT(opt);
    records_->setIndex(index);
    presented_ = ui::NavigationController::initWithRootViewController(records_);
    root_->presentViewControllerAnimatedCompletion(presented_, true);
    // The presentation is animated, so time is moved past it before waiting for the first load.
    driver().advance(1);
    settle(records_->pagedList());
  }

  // A failed ASSERT leaves only this helper and not the test that called it, so later errors in a
  // test may just follow from a menu that did not open.
  void openMenu() {
    ASSERT_TRUE(driver().tap(records_->menu()->titles()[0]));
    driver().advance(1);
    ASSERT_TRUE(records_->menu()->isShow());
  }
  // Changes kind as a user does: opens the menu, taps a row and waits until the list has settled.
  // The row is a position in the menu, not the kind code sent to the server.
  void choose(int row) {
    openMenu();
    auto cell = records_->menu()->tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().tap(cell));
    driver().advance(1);
    settle(records_->pagedList());
  }
  void tapRow(int row) {
    ASSERT_TRUE(driver().tap(cellAt(records_->tableView(), row)));
    driver().advance(1);
  }
  // The screen presented over the records, in its own navigation controller.
  std::shared_ptr<ui::ViewController> presentedOver() const {
    auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(records_->presentedViewController());
    // Null means either that nothing is presented or that the screen came without a navigation
    // controller, so a non-null result also proves it has a stack of its own.
    return navigation ? navigation->topViewController() : nullptr;
  }
  void closePresented() {
    // Called on the records, this removes what they present and leaves the records themselves on
    // screen.
    records_->dismissViewControllerAnimatedCompletion(false, {});
    driver().advance(1);
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<LookAllRecordVCtr> records_;
  std::shared_ptr<ui::NavigationController> presented_;
};

TEST_F(LookAllRecordVCtrTest, OpensOnItsKindWithTheMenuShowingItsRow) {
  open("42", 2);
  EXPECT_EQ(records_->menu()->titles()[0]->text(), "收款中");
  EXPECT_THAT(asked("42"), ElementsAre("1"));
  EXPECT_THAT(asked("42", "id"), ElementsAre("10086"));
  // The navigation bar is hidden because the menu takes its place across the top of the screen.
  EXPECT_TRUE(presented_->isNavigationBarHidden());
  EXPECT_EQ(records_->menu()->frame(), ui::Rect(0, 0, 320, 64));
  EXPECT_EQ(records_->menu()->backgroundColor(), ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  EXPECT_EQ(records_->tableView()->frame(), ui::Rect(0, 44, 320, records_->view()->bounds().height() - 44));
  EXPECT_EQ(records_->tableView()->rowHeight(), 60);
  EXPECT_EQ(records_->tableView()->tableFooterView()->frame().height(), 1);
  ASSERT_EQ(records_->rows().size(), 10u);
  EXPECT_EQ(rowTexts(records_->tableView(), 0),
            (std::vector<std::string>{"青岚季盈 QL-1021", "2027-01-01", "本息", "￥1200.50", "应收",
                                      "￥1000.25", "正常"}));
  EXPECT_EQ(cellAt(records_->tableView(), 0)->reuseIdentifier(), "CELLID3");
  // The table header is where the placeholder for an empty list goes, so it must not be there
  // while rows are shown.
  EXPECT_EQ(dynamic_cast<NoDataView*>(records_->tableView()->tableHeaderView().get()), nullptr);
}

TEST_F(LookAllRecordVCtrTest, MenuChoosesEachKind) {
  // The reuse identifier follows the menu row, with row 0 using CELLID1 and row 5 using CELLID6.
  // Separate identifiers keep a cell of one kind from being reused for another.
  struct Case {
    int row;
    const char* title;
    const char* opt;
    const char* identifier;
    std::vector<std::string> firstRow;
  } cases[] = {
      {0, "理财记录", "40", "CELLID1", {"青岚季盈 QL-1021", "2026-01-01", "本金", "￥1000", "", "", "正常"}},
      {1, "待放款", "41", "CELLID2", {"青岚季盈 QL-1021", "", "本息", "￥1000", "", "", "待放款"}},
      {3, "已收款", "44", "CELLID4", {"青岚季盈 QL-1021", "2026-01-02", "本息", "￥1000", "", "", "成功"}},
      {4,
       "转让债权",
       "45",
       "CELLID5",
       {"青岚季盈 QL-0988 债权", "2026-01-03", "转让价", "￥5120.00", "", "", "转让中"}},
      {5,
       "受认债权",
       "53",
       "CELLID6",
       {"青岚季盈 QL-0988 债权", "2026-01-05", "成交价", "￥5120.00", "", "", "成功"}},
      {2,
       "收款中",
       "42",
       "CELLID3",
       {"青岚季盈 QL-1021", "2027-01-01", "本息", "￥1200.50", "应收", "￥1000.25", "正常"}},
  };
  // Opening on row 3 and ending with row 2 makes each step of the loop a real change of kind.
  open("44", 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opt);
    choose(c.row);
    EXPECT_FALSE(records_->menu()->isShow());
    EXPECT_EQ(records_->menu()->titles()[0]->text(), c.title);
    EXPECT_EQ(records_->currentKind().opt, std::string(c.opt));
    // Only the last request is checked, since "44" was already asked for once on opening.
    EXPECT_EQ(asked(c.opt).back(), "1");
    ASSERT_EQ(records_->rows().size(), 10u);
    EXPECT_EQ(rowTexts(records_->tableView(), 0), c.firstRow);
    EXPECT_EQ(cellAt(records_->tableView(), 0)->reuseIdentifier(), c.identifier);
  }
  // The second row of the claims bought has no transaction yet.
  EXPECT_EQ(asked("42").size(), 1u);
  choose(5);
  // A missing date appears as a single space, not as an empty text.
  EXPECT_EQ(rowTexts(records_->tableView(), 1)[1], " ");
}

TEST_F(LookAllRecordVCtrTest, PagesOnAndStartsAgainFromThePullDown) {
  open("41", 1);
  auto table = records_->tableView();
  pullUp(table, records_->pagedList());
  EXPECT_EQ(records_->rows().size(), 20u);
  pullUp(table, records_->pagedList());
  pullUp(table, records_->pagedList());
  EXPECT_EQ(records_->rows().size(), 23u) << "a page past the last adds nothing";
  pullDown(table, records_->pagedList());
  EXPECT_EQ(records_->rows().size(), 10u);
  // 23 records fill three pages, the fourth comes back empty, and the pull-down starts again at
  // page 1.
  EXPECT_THAT(asked("41"), ElementsAre("1", "2", "3", "4", "1"));
  EXPECT_FALSE(isRefreshing(table));
}

TEST_F(LookAllRecordVCtrTest, EmptyListShowsThePlaceholderAndRefusalsKeepTheRows) {
  // This user has no records, so the screen starts with the placeholder and no rows.
  logInAs("10087");
  open("45", 4);
  EXPECT_TRUE(records_->rows().empty());
  EXPECT_NE(dynamic_cast<NoDataView*>(records_->tableView()->tableHeaderView().get()), nullptr);
  EXPECT_TRUE(driver().showsText("暂无记录"));

  logInAs("10086");
  // The screen was opened for the other user, yet the refresh brings ten rows. The user is
  // therefore taken from the session at each request and not remembered from opening.
  pullDown(records_->tableView(), records_->pagedList());
  EXPECT_EQ(records_->rows().size(), 10u);
  EXPECT_FALSE(driver().showsText("暂无记录"));

  server_->setFixture("45", Json{{"error", 1}, {"msg", "系统维护中"}});
  pullDown(records_->tableView(), records_->pagedList());
  EXPECT_EQ(lastHud(), "系统维护中");
  EXPECT_EQ(records_->rows().size(), 10u);

  // A network failure must leave the rows alone just as the refusal above does, and must also end
  // the refresh indicator.
  failNext("45", Failure::unreachable);
  ui::RefreshHeader::headerOf(records_->tableView())->beginRefreshing();
  ASSERT_TRUE(awaitFailure());
  EXPECT_EQ(lastHud(), "无可用网络");
  EXPECT_EQ(records_->rows().size(), 10u);
  EXPECT_FALSE(isRefreshing(records_->tableView()));
}

TEST_F(LookAllRecordVCtrTest, WithoutALoginNothingIsSentAndTheLoginIsOffered) {
  // The logout comes before opening, so the very first load already finds no user and stops before
  // anything is sent.
  logOut();
  open("42", 2);
  EXPECT_EQ(lastHud(), "请登录!");
  EXPECT_TRUE(server_->requestsWithOpt("42").empty());
  EXPECT_FALSE(isRefreshing(records_->tableView()));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].screen, Screen::login);
  EXPECT_EQ(presentedOver()->title(), "LoginViewController");

  // Back from a successful login, the records of the user now logged in come.
  logInAs("10086");
  // Closing the login screen is what starts the load; the test makes no refresh gesture of its
  // own.
  closePresented();
  settle(records_->pagedList());
  // The single entry also shows that no request went out before the login.
  EXPECT_THAT(asked("42", "id"), ElementsAre("10086"));
  EXPECT_EQ(records_->rows().size(), 10u);
}

TEST_F(LookAllRecordVCtrTest, RowsOpenTheirScreensInNavigationControllersOfTheirOwn) {
  // Kinds 4 and 5 open the transfer detail with an id of their own, such as 498. The other kinds
  // open the product with the id of its bid.
  struct Case {
    int kindRow;
    int row;
    Screen screen;
    long id;
  } cases[] = {
      {0, 1, Screen::pushedFinancialDetail, 1022}, {1, 2, Screen::pushedFinancialDetail, 1018},
      {3, 0, Screen::pushedFinancialDetail, 1021}, {4, 2, Screen::olderTransferDetail, 498},
      {5, 3, Screen::olderTransferDetail, 490},    {2, 1, Screen::pushedFinancialDetail, 1022},
      {2, 3, Screen::pushedFinancialDetail, 1015},
  };
  open("40", 0);
  for (const auto& c : cases) {
    // The trace joins menu row and table row into one number, so 42 in a failure means menu row 4
    // and table row 2, not the kind code "42".
    SCOPED_TRACE(c.kindRow * 10 + c.row);
    // Two cases in a row use kind 2, and the second of them keeps the list that is already shown.
    if (records_->kindIndex() != c.kindRow) choose(c.kindRow);
    opened_.clear();
    tapRow(c.row);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].screen, c.screen);
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", c.id}}));
    ASSERT_TRUE(presentedOver());
    EXPECT_EQ(presentedOver()->title(), ScreenFactory::nameOf(c.screen));
    closePresented();
  }
  // A repaying row in an unknown state opens nothing.
  opened_.clear();
  // The loop ended on menu row 2, so this row belongs to the repaying kind.
  tapRow(5);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(LookAllRecordVCtrTest, TransferableClaimOffersTheTransferFormOrTheProduct) {
  open("42", 2);
  struct Case {
    const char* button;
    Screen screen;
    long id;
  } cases[] = {{"债权转让", Screen::claimTransferForm, 7000},
               {"标详情", Screen::pushedFinancialDetail, 1021}};
  for (const auto& c : cases) {
    opened_.clear();
    tapRow(0);
    ASSERT_EQ(ui::ActionSheet::visibleActionSheets().size(), 1u);
    EXPECT_EQ(ui::ActionSheet::visibleActionSheets()[0]->destructiveButtonIndex(), 2);
    ASSERT_TRUE(driver().tapAlertButton(c.button));
    driver().advance(1);
    ASSERT_EQ(opened_.size(), 1u) << c.button;
    EXPECT_EQ(opened_[0].screen, c.screen) << c.button;
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", c.id}})) << c.button;
    // The next round taps the same row again, which is possible only once the presented screen is
    // gone.
    closePresented();
  }
  // Cancelling is tested apart from the loop because it presents nothing that would need closing.
  opened_.clear();
  tapRow(0);
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  driver().advance(1);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(LookAllRecordVCtrTest, ChoosingAnotherKindWhileLoadingDropsTheEarlierAnswer) {
  open("44", 3);
  // Holds back the answer to the refresh for 40 seconds, so it is still due when the kind changes.
  server_->enqueue("44", standin::Canned{.delaySeconds = 40});
  ui::RefreshHeader::headerOf(records_->tableView())->beginRefreshing();
  // The count is two because opening the screen already made one request for this kind.
  ASSERT_TRUE(waitForRequests("44", 2));
  choose(4);
  EXPECT_EQ(records_->currentKind().opt, std::string("45"));
  ASSERT_EQ(records_->rows().size(), 10u);
  // The caption tells the kinds apart: "45" shows 转让价, where "44" would show 本息.
  EXPECT_EQ(rowTexts(records_->tableView(), 0)[2], "转让价");
  EXPECT_FALSE(isRefreshing(records_->tableView()));

  // After a refresh each row still opens its own item.
  tapRow(6);
  ASSERT_EQ(opened_.size(), 1u);
  // 598 belongs to the seventh row of the new kind. A row index that still pointed into the old
  // list would open something else.
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 598}}));
}

TEST_F(LookAllRecordVCtrTest, PullUpAfterAFailedKindChangeStartsTheNewKindAtItsFirstPage) {
  open("40", 0);
  // Two pull-ups bring the earlier kind to page 3 with all its 23 rows.
  pullUp(records_->tableView(), records_->pagedList());
  pullUp(records_->tableView(), records_->pagedList());
  ASSERT_EQ(records_->rows().size(), 23u);
  server_->setFixture("41", Json{{"error", 1}, {"msg", "系统维护中"}});
  choose(1);
  EXPECT_EQ(lastHud(), "系统维护中");
  // A change of kind empties the list at once, so a refusal leaves nothing on screen. This differs
  // from a refused refresh of the same kind, which keeps its rows.
  EXPECT_TRUE(records_->rows().empty());

  // The pages taken were those of the other kind: none of the new kind may be skipped.
  server_->removeFixture("41");
  pullUp(records_->tableView(), records_->pagedList());
  // A page number carried over from the earlier kind would make this pull-up ask for page 4. The
  // second "1" shows that the count started again with the new kind.
  EXPECT_THAT(asked("41"), ElementsAre("1", "1"));
  ASSERT_EQ(records_->rows().size(), 10u);
  EXPECT_EQ(rowTexts(records_->tableView(), 0)[0], "青岚季盈 QL-1021");
}

TEST_F(LookAllRecordVCtrTest, OnlyTheMiddleOfTheBarOpensTheMenuAndTheBackArrowClosesTheScreen) {
  open("41", 1);
  std::vector<std::shared_ptr<ui::Button>> covers;
  // The buttons are collected in subview order, and the indexes used below depend on it.
  for (const auto& view : records_->menu()->subviews())
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) covers.push_back(button);
  ASSERT_EQ(covers.size(), 3u);
  // The covers span 0 to 57, 57 to 100 and 220 to 320, which leaves 100 to 220 free for the title
  // that opens the menu.
  EXPECT_EQ(covers[0]->frame(), ui::Rect(0, 0, 57, 64));
  EXPECT_EQ(covers[1]->frame(), ui::Rect(57, 0, 43, 64));
  EXPECT_EQ(covers[2]->frame(), ui::Rect(220, 0, 100, 64));
  // Cover 0 is left out because its area contains the back arrow, which is tapped at the end.
  for (int i : {1, 2}) {
    ASSERT_TRUE(driver().tap(covers[i]));
    driver().advance(1);
    EXPECT_FALSE(records_->menu()->isShow()) << i;
  }
  // Takes the first image view found; the frame check below makes sure that it is the arrow.
  auto arrow = driver().first<ui::ImageView>();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->frame(), ui::Rect(15, 34, 12, 20));
  ASSERT_TRUE(driver().tap(arrow));
  driver().advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(LookAllRecordVCtrTest, RegisteredMakerOpensTheKindAsked) {
  registerInvestRoadScreens();
  auto screen = std::dynamic_pointer_cast<LookAllRecordVCtr>(
      ScreenFactory::make(Screen::recordsByKind, Json{{"OPT", "53"}, {"index", 5}}));
  ASSERT_TRUE(screen);
  // The screen is only made and not shown, so this checks that the maker passes both arguments on,
  // the code as text and the menu row as a number.
  EXPECT_EQ(screen->OPT(), "53");
  EXPECT_EQ(screen->index(), 5);
}

TEST_F(LookAllRecordVCtrTest, OpenMenuMatchesItsReference) {
  open("41", 1);
  // openMenu waits for the menu to finish opening, so the image is compared in its final state and
  // not in the middle of an animation.
  openMenu();
  EXPECT_TRUE(matchesGolden("records_by_kind_menu"));
}

}  // namespace
