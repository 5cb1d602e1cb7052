/*
 * Presents the coin page against the fixture's server and checks what ends up on screen: the
 * summary figures from request 2009, the income records paged through request 2008, the two tabs
 * and the rules page. Most tests go through openPage, which logs in first because the user id
 * travels in both requests, and then waits for both to arrive. Tests that need a refusal, a
 * missing network or a delayed answer present the page themselves, since openPage expects both
 * requests to reach the server. The record cell is checked on its own, without a page around it.
 */
#include "account/QuendalMoneyVCtr.h"

#include <gtest/gtest.h>

#include "account/MemberFixture.h"
#include "account/MemberLook.h"
#include "account/QuendalMoneyOneCell.h"
#include "account/QuendalRecordLists.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/TableView.h"
#include "shell/ExplainWebVCtr.h"

namespace {

class QuendalMoneyVCtrTest : public support::MemberFixture {
 protected:
  // The waits use EXPECT, not ASSERT, because a function that returns a value cannot use the fatal
  // form. A failed wait is therefore reported and the page is still returned. User 10086 has
  // figures and 13 income records; 10087 has a zero first figure and no records.
  std::shared_ptr<QuendalMoneyVCtr> openPage(const std::string& user = "10086") {
    logInAs(user);
    auto page = present(QuendalMoneyVCtr::create());
    EXPECT_TRUE(waitForRequests("2009"));
    EXPECT_TRUE(waitForRequests("2008"));
    return page;
  }
  // Relies on the income tab being the first child controller. The cast gives null when that child
  // is of another type.
  static std::shared_ptr<OneTableVCtr> incomeList(const std::shared_ptr<QuendalMoneyVCtr>& page) {
    return std::dynamic_pointer_cast<OneTableVCtr>(page->childViewControllers().front());
  }
  // The figure texts of the boxes in reading order, with the attributed text of each.
  static std::vector<ui::AttributedString> figures(const std::shared_ptr<QuendalMoneyVCtr>& page) {
    std::vector<ui::AttributedString> found;
    for (const auto& box : {page->backView1(), page->backView2()}) {
      // A box does not exist until a summary has been shown, so a missing one adds nothing instead
      // of ending the walk.
      if (!box) continue;
      for (const auto& view : box->subviews()) {
        auto label = std::dynamic_pointer_cast<ui::Label>(view);
        // Only labels with attributed text count. A plain label in a box is skipped and cannot
        // shift the positions the tests compare against.
        if (label && label->attributedText()) found.push_back(*label->attributedText());
      }
    }
    return found;
  }
};

TEST_F(QuendalMoneyVCtrTest, TheSummaryFillsTheFourFigures) {
  auto page = openPage();
  EXPECT_EQ(page->title(), "青岚币");
  // Comparing the whole list also fails when the summary is asked for twice.
  EXPECT_EQ(asked("2009", "userId"), std::vector<std::string>{"10086"});
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(page->view()));
  ASSERT_TRUE(page->backView1() && page->backView2());
  const auto shown = figures(page);
  // Fatal on purpose: the loop below indexes four entries and would read past the end of a shorter
  // list.
  ASSERT_EQ(shown.size(), 4u);
  const char* want[] = {"1280币", "120币", "350币", "40币"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i].string(), want[i]);
  for (const char* caption : {"可用金额", "即将过期", "已消费额", "已经过期"})
    EXPECT_TRUE(driver().showsText(caption));
}

TEST_F(QuendalMoneyVCtrTest, AZeroFigureIsARedDigitBeforeTheUnit) {
  auto page = openPage("10087");
  const auto shown = figures(page);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], MemberLook::figure("0", "币"));
  const auto runs = shown[0].runs();
  // "0币" splits into two runs, the digit in red and the unit in the ordinary text colour. The
  // count must hold before the runs are indexed.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].attributes.color, MemberLook::brandRed());
  EXPECT_EQ(runs[1].attributes.color, MemberLook::textColor());
}

TEST_F(QuendalMoneyVCtrTest, ARefusedOrFailedSummaryLeavesTheTabsAlone) {
  struct Case {
    const char* name;
    const char* user;
    bool reachable;
    const char* message;
    // How often the message appears in the HUD history. The refusal counts 2, once for the summary
    // and once for the income list; the missing network counts 1, from the list alone.
    std::size_t timesSaid;
  };
  const Case cases[] = {{"refusal", "10099", true, "用户不存在", 2},
                        {"no network", "10086", false, "无可用网络", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.user, c.reachable);
    auto page = present(QuendalMoneyVCtr::create());
    // The overlay going away is the sign that the summary request has ended. Waiting for a request
    // at the server would not do, as nothing arrives there without a network.
    ASSERT_TRUE(runUntil([&] { return !ui::ProgressHUD::HUDForView(page->view()); }));
    // Lets the income list finish as well, so that its message is in the history before the count.
    driver().runUntilIdle();
    EXPECT_FALSE(page->backView1());
    EXPECT_TRUE(driver().showsText(QuendalMoneyVCtr::kIncomeTitle));
    // The income list below asks too, and says what it met; the summary adds nothing of its own to a
    // missing network.
    std::size_t said = 0;
    for (const auto& record : ui::MessageHUD::history()) said += record.text == c.message ? 1 : 0;
    EXPECT_EQ(said, c.timesSaid);
    endCase();
  }
}

TEST_F(QuendalMoneyVCtrTest, TheOverlayGoesWithThePage) {
  logInAs("10086");
  // Holds the summary back for a minute, so the loading overlay is still up when the back item is
  // tapped.
  server_->enqueue("2009", {.delaySeconds = 60});
  auto page = QuendalMoneyVCtr::create();
  presenter_ = ui::ViewController::create();
  window_ = showInWindow(presenter_);
  presenter_->presentViewController(ui::NavigationController::initWithRootViewController(page), false);
  ASSERT_TRUE(runUntil([&] { return requestCount("2009") == 1; }));
  EXPECT_TRUE(ui::ProgressHUD::HUDForView(page->view()));
  const auto& back = presentedStack()->navigationBar()->leftItemViews();
  ASSERT_FALSE(back.empty());
  ASSERT_TRUE(driver().tap(back.front()));
  // Covers the overlay's fade and the page's transition even if they run one after the other.
  driver().advance(ui::ProgressHUD::kAnimationDuration + ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
  // The test still owns the page after it was dismissed, so its view can be asked for a left-over
  // overlay.
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(page->view()));
  EXPECT_FALSE(driver().showsText(QuendalMoneyVCtr::kLoadingText));
}

TEST_F(QuendalMoneyVCtrTest, TheIncomeListPagesAndStartsOver) {
  auto page = openPage();
  auto list = incomeList(page);
  ASSERT_TRUE(list);
  // The server's pages hold 10, 3 and then 0 records, which gives the row counts 10, 13 and 13
  // below.
  ASSERT_EQ(list->dataArray().size(), 10u);
  EXPECT_FALSE(list->emptyLabel());
  EXPECT_FALSE(ui::RefreshFooter::footerOf(list->tableView())->isHidden()) << "rows have more below";
  pullUp(list->tableView());
  ASSERT_TRUE(waitForRequests("2008", 2));
  EXPECT_EQ(list->dataArray().size(), 13u);
  pullUp(list->tableView());
  ASSERT_TRUE(waitForRequests("2008", 3));
  EXPECT_EQ(list->dataArray().size(), 13u) << "an empty later page leaves the rows";
  pullDown(list->tableView());
  ASSERT_TRUE(waitForRequests("2008", 4));
  // Pulling down asks for page 1 again, although the last page asked for was 3.
  EXPECT_EQ(asked("2008", "currPage"), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_EQ(asked("2008", "operation"), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(asked("2008", "userId").front(), "10086");
  EXPECT_EQ(list->dataArray().size(), 10u) << "page 1 replaces the rows";
}

TEST_F(QuendalMoneyVCtrTest, AnEmptyIncomeListSaysSoOnceAndOffersNoMore) {
  auto page = openPage("10087");
  auto list = incomeList(page);
  ASSERT_TRUE(list->emptyLabel());
  EXPECT_TRUE(driver().showsText("暂无记录"));
  EXPECT_FALSE(driver().showsText("上拉可以加载更多")) << "no load-more strip without rows";
  pullDown(list->tableView());
  ASSERT_TRUE(waitForRequests("2008", 2));
  // The second empty answer must not add another label on top of the first. showsText could not
  // tell one from two, so the table's subviews are counted.
  int labels = 0;
  for (const auto& view : list->tableView()->subviews()) {
    auto label = std::dynamic_pointer_cast<ui::Label>(view);
    if (label && label->text() == "暂无记录") ++labels;
  }
  EXPECT_EQ(labels, 1);
}

TEST_F(QuendalMoneyVCtrTest, RecordRowsShowTheirKindAndAmount) {
  struct Case {
    int operation;
    const char* kind;
    const char* amount;
    ui::Color colour;
  };
  const Case cases[] = {
      {1, "收入", "+15", ui::Color::rgb255(0xBF, 0x2E, 0x2E)},
      {2, "支出", "-15", ui::Color::rgb255(0x58, 0xB9, 0xFF)},
      {-1, "过期", "-15", ui::Color::rgb255(0xB4, 0xB4, 0xB4)},
      {7, "", "", ui::Color::rgb255(0xB4, 0xB4, 0xB4)},  // keeps nothing of the row before
  };
  // One cell serves all the cases, as a table reuses its cells. The unknown operation 7 comes
  // last, so a kind or amount left from the row before would show up as a failure.
  QuendalMoneyOneCell cell(ui::TableViewCellStyle::defaultStyle, QuendalMoneyOneCell::kReuseIdentifier);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // The operation goes in as a string and the score as a number, so the model has to read both
    // forms.
    auto model = QuendalModel::QuendalModelWithDictionary(Json{{"operation", std::to_string(c.operation)},
                                                               {"score", 15},
                                                               {"time", "2026-12-01 10:00"},
                                                               {"summary", "投资奖励"}});
    cell.buildModel(*model);
    EXPECT_EQ(cell.titleLabel()->text(), c.kind);
    EXPECT_EQ(cell.money()->text(), c.amount);
    // An empty amount has no visible colour, so the colour is compared only where there is text.
    if (*c.amount) {
      EXPECT_EQ(cell.money()->textColor(), c.colour);
    }
    EXPECT_EQ(cell.time()->text(), "2026-12-01 10:00");
    EXPECT_EQ(cell.subTitle()->text(), "投资奖励");
  }
}

TEST_F(QuendalMoneyVCtrTest, TheConsumptionTabIsReachedByTapAndBySwipe) {
  auto page = openPage();
  // Taken before the tap, to show that the controller already exists while its view does not.
  // isViewLoaded asks without creating the view, whereas calling view() would create it and spoil
  // the check.
  auto consumption = page->childViewControllers()[1];
  EXPECT_FALSE(consumption->isViewLoaded()) << "a tab's page is made when first shown";
  ASSERT_TRUE(driver().tap(QuendalMoneyVCtr::kConsumptionTitle));
  // Half a second for the scroll between the tabs, then idle so that the new list's answer is in
  // before its empty text is looked for.
  driver().advance(0.5);
  driver().runUntilIdle();
  EXPECT_EQ(page->selectedTitleButton(), page->titleButtons()[1]);
  // The marker's centre must match the selected button's centre on the x axis, for a tap here and
  // for a swipe further down.
  EXPECT_DOUBLE_EQ(page->littleScrollView()->center().x, page->titleButtons()[1]->center().x);
  ASSERT_TRUE(consumption->isViewLoaded());
  EXPECT_TRUE(driver().isVisible(*consumption->view()));
  EXPECT_TRUE(driver().showsText("暂无记录"));

  // Dragging to the right brings back the tab on the left, so the selection moves from index 1 to
  // index 0.
  ASSERT_TRUE(driver().swipe(page->scrollView(), testing::Driver::Direction::right, 300));
  driver().advance(0.5);
  driver().runUntilIdle();
  EXPECT_EQ(page->selectedTitleButton(), page->titleButtons()[0]);
  EXPECT_DOUBLE_EQ(page->littleScrollView()->center().x, page->titleButtons()[0]->center().x);
}

TEST_F(QuendalMoneyVCtrTest, TheRulesOpenAsAPageOfTheirOwn) {
  auto page = openPage();
  // Called directly, so this covers what the action opens and not the control that triggers it.
  page->limitMoney();
  driver().advance(ui::ViewController::kTransitionDuration);
  auto rules = presentedOver<ExplainWebVCtr>();
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->ID(), "1054");
  EXPECT_EQ(rules->titleName(), "规则说明");
}

}  // namespace
