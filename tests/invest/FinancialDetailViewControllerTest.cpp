#include "invest/FinancialDetailViewController.h"

#include <gtest/gtest.h>

#include "invest/FinancialDetailModel.h"
#include "invest/FinancialDetailView.h"
#include "invest/FinancialHeaderView.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "invest/InvestFixture.h"
#include "invest/InvestRoadScreens.h"
#include "invest/TheBidRecordsViewController.h"
#include "invest/calculateView.h"
#include "invest/markDetailViewController.h"
#include "platform/base/BuildSettings.h"
#include "platform/services/ShareService.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/ScreenFactory.h"

namespace {

// Adds the presented stack and the resetting of program-wide share state to the common invest
// fixture.
class FinancialDetailViewControllerTest : public invest_test::InvestFixture {
 protected:
  // The share service and the list of installed schemes are shared by the whole program, so a test
  // starts with nothing shared and no application installed.
  void SetUp() override {
    invest_test::InvestFixture::SetUp();
    services::ShareService::shared().reset();
    ui::Application::shared().setInstalledApplicationSchemes({});
  }

  void TearDown() override {
    // A test that stops early can leave the calculator's window up; hiding it before the base
    // fixture tears down keeps it from covering the next test's screen.
    if (auto overlay = FinancialDetailViewController::overlayWindow()) overlay->setHidden(true);
    services::ShareService::shared().reset();
    ui::Application::shared().setInstalledApplicationSchemes({});
    invest_test::InvestFixture::TearDown();
  }

  // The detail of `id` presented over a plain screen as the root of a stack of its own, as the push
  // routing and the older lists open it; its first answer in.
  std::shared_ptr<FinancialDetailViewController> present(long id) {
    root_ = ui::ViewController::create();
    showInNavigation(root_);
    auto detail = FinancialDetailViewController::create();
    // The id goes into the request as borrowId, so it has to be set before the detail appears.
    detail->setID(id);
    stack_ = ui::NavigationController::initWithRootViewController(detail);
    root_->presentViewController(stack_, false);
    // Either outcome ends the wait: a model means the answer was accepted, a message means it was
    // refused. Tests of refusals need the second, as no model ever comes for them.
    EXPECT_TRUE(runUntil([&] { return detail->model() || !ui::MessageHUD::history().empty(); }));
    driver().runUntilIdle();
    return detail;
  }

  // A "4004" answer of a product open for an hour more, with `changes` made to it (a null removes the
  // key).
  Json product(const Json& changes) {
    // The base answer is open for bidding: 100 left, an end time an hour ahead, 12.5 percent for 6
    // months. Tests name only the fields that matter to them.
    Json answer = {{"error", 0},
                   {"msg", "成功"},
                   {"title", "测试标"},
                   {"aprStr", "12.5"},
                   {"investmentAmountStr", "100"},
                   {"investExpireTimeStr", deviceTime(3600)},
                   {"paymentMode", "按月付息,到期还本"},
                   {"is_debt", 1},
                   {"period_unit", 0},
                   {"period", 6}};
    // A null erases its key instead of sending a null, so {"investExpireTimeStr", null} gives an
    // answer with no end time at all.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      if (it.value().is_null()) {
        answer.erase(it.key());
      } else {
        answer[it.key()] = it.value();
      }
    }
    return answer;
  }

  // The share button is the first item on the right of the bar. The second that passes afterwards
  // lets the alert or the sheet come up. A failed ASSERT here leaves only this helper, and the
  // calling test goes on.
  void tapShare() {
    const auto& items = stack_->navigationBar()->rightItemViews();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(driver().tap(items.front()));
    driver().advance(1);
  }

  // The plain presenting screen; dismissing from it closes the whole stack between cases.
  std::shared_ptr<ui::ViewController> root_;
  // The stack that holds the detail. Screens pushed from the detail are found on top of it, and
  // the login is presented over it.
  std::shared_ptr<ui::NavigationController> stack_;
};

TEST_F(FinancialDetailViewControllerTest, ShowsTheProductInItsHeaderRowsAndBar) {
  server_->setFixture("4004", product(Json::object()));
  auto detail = present(17);
  // One request on opening, so the index 0 used next is the only one there is.
  ASSERT_EQ(requestsOf("4004"), 1u);
  // The numeric id travels as text.
  EXPECT_EQ(server_->requestsWithOpt("4004")[0].params.at("borrowId"), "17");
  EXPECT_EQ(detail->title(), "测试标");
  EXPECT_EQ(detail->header()->label1()->attributedText()->string(), "年化12.5");
  EXPECT_EQ(detail->header()->label2()->attributedText()->string(), "期限6月");
  EXPECT_EQ(detail->headerDetail()->money()->text(), "100");
  EXPECT_EQ(detail->headerDetail()->reimbursementLabel()->text(), "按月付息,到期还本");
  EXPECT_TRUE(driver().showsText("立即投资"));
  // The second row lies under the bar until the table is scrolled.
  driver().swipeToEnd(detail->tableView(), testing::Driver::Direction::up);
  for (const char* text : {"可投金额", "剩余时间", "本息保障", "可转让", "标详情", "投标记录"}) {
    EXPECT_TRUE(driver().showsText(text)) << text;
  }
  EXPECT_TRUE(detail->investmentButton()->isEnabled());
  EXPECT_EQ(detail->investmentButton()->backgroundColor(), ui::Color::rgb255(191, 46, 46));
}

TEST_F(FinancialDetailViewControllerTest, InvestButtonIsDecidedByTimeAndAmountLeft) {
  struct Case {
    const char* name;
    Json changes;
    bool open;
  };
  // The closing cases change one field of a product that is otherwise open, so a failure points at
  // that field. An amount of 0.50 counts as nothing left, because less than one whole unit cannot
  // be bid.
  const Case cases[] = {
      {"open", Json::object(), true},
      {"nothing left", {{"investmentAmountStr", "0"}}, false},
      {"less than one", {{"investmentAmountStr", "0.50"}}, false},
      {"bidding over", {{"investExpireTimeStr", deviceTime(-60)}}, false},
      {"no end time", {{"investExpireTimeStr", nullptr}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setFixture("4004", product(c.changes));
    auto detail = present(3);
    auto button = detail->investmentButton();
    // A refused or unanswered product has no button, and the lines below would dereference null.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), c.open ? FinancialDetailViewController::kInvest : "已结束");
    EXPECT_EQ(button->isEnabled(), c.open);
    EXPECT_EQ(button->backgroundColor(),
              c.open ? ui::Color::rgb255(191, 46, 46) : ui::Color::rgb255(210, 210, 210));
    // The panel's countdown and the button must agree: a closed product shows its end at once and
    // never starts ticking.
    EXPECT_EQ(detail->headerDetail()->isCounting(), c.open);
    if (!c.open) {
      EXPECT_EQ(detail->headerDetail()->timeLabel()->text(), "已结束");
    }
    // The next case presents a fresh root and stack, so this one is taken down first and given
    // time to go.
    root_->dismissViewController(false);
    driver().advance(1);
  }
}

TEST_F(FinancialDetailViewControllerTest, PanelCountsDownFromTheEndTime) {
  // 90001 seconds, chosen so that the first tick lands on a full hour and the second has to
  // borrow: 90000 reads 1 day 1 hour, 89999 reads 1 day 0 hours 59 minutes 59 seconds.
  server_->setFixture("4004", product({{"investExpireTimeStr", deviceTime(86400 + 3600 + 1)}}));
  auto detail = present(3);
  auto panel = detail->headerDetail();
  // Nothing is written before the first tick, so the label is empty rather than showing the full
  // time.
  EXPECT_EQ(panel->timeLabel()->text(), "");
  driver().advance(1);
  EXPECT_EQ(panel->timeLabel()->text(), "1天1时0分0秒");
  driver().advance(1);
  EXPECT_EQ(panel->timeLabel()->text(), "1天0时59分59秒");

  // Covered by the loan information the countdown stops; back on screen it has lost nothing.
  driver().tap("标详情");
  driver().advance(1);
  EXPECT_FALSE(panel->isCounting());
  driver().advance(600);
  stack_->popViewControllerAnimated(false);
  // The return reloads the product and builds a new panel. Waiting for both the second request and
  // a different panel keeps the check below from reading the old one.
  ASSERT_TRUE(runUntil([&] { return requestsOf("4004") == 2 && detail->headerDetail() != panel; }));
  driver().runUntilIdle();
  driver().advance(1);
  // 604 seconds have passed: two before the push, one after it, 600 while covered and one after
  // the return. 90001 - 604 = 89397, which is one day plus 49 minutes 57 seconds.
  EXPECT_EQ(detail->headerDetail()->timeLabel()->text(), "1天0时49分57秒");
}

TEST_F(FinancialDetailViewControllerTest, CountdownEndsAndStops) {
  // Two seconds are enough to see one running text and then the end.
  server_->setFixture("4004", product({{"investExpireTimeStr", deviceTime(2)}}));
  auto detail = present(3);
  auto panel = detail->headerDetail();
  driver().advance(1);
  EXPECT_EQ(panel->timeLabel()->text(), "0天0时0分1秒");
  driver().advance(1);
  EXPECT_EQ(panel->timeLabel()->text(), "已结束");
  // The countdown must stop as well as change its text, or it would go on ticking past zero.
  EXPECT_FALSE(panel->isCounting());
  // The button keeps its state until the next answer.
  EXPECT_TRUE(detail->investmentButton()->isEnabled());
}

TEST_F(FinancialDetailViewControllerTest, TransferMarkFollowsTheProduct) {
  struct Case {
    Json isDebt;
    const char* text;
    const char* image;  // empty: none
  };
  // The mark is given as a number and as text; both forms are read. A value other than these two
  // leaves text and picture empty.
  const Case cases[] = {{1, "可转让", "kaisuo"}, {"0", "不可转让", "unalienable"}, {2, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isDebt.dump());
    // The panel is filled directly from a parsed answer, so neither a controller nor a request is
    // involved.
    auto panel = FinancialDetailView::create();
    panel->setModel(*FinancialDetailModel::fromAnswer(product({{"is_debt", c.isDebt}})));
    EXPECT_EQ(panel->TheTransfeLabel()->text(), c.text);
    auto image = panel->TheTransferImage()->image();
    // A missing picture is turned into an empty name, so one comparison covers the cases with and
    // without a picture.
    EXPECT_EQ(image ? image->name() : std::string(), c.image);
  }
}

TEST_F(FinancialDetailViewControllerTest, RowsOpenTheLoanAndItsBidsAndTheDetailReloadsOnReturn) {
  // No answer is set here, so the server's own sample for product 2 is used.
  auto detail = present(2);
  struct Case {
    const char* row;
    bool loanInformation;
  };
  for (const auto& c : {Case{"标详情", true}, Case{"投标记录", false}}) {
    SCOPED_TRACE(c.row);
    // Counted anew in each pass, since the return from the row before has already added a request.
    const auto sent = requestsOf("4004");
    // Repeated in each pass, because the rows lie under the bar until the table is scrolled and
    // the return has reloaded the detail.
    driver().swipeToEnd(detail->tableView(), testing::Driver::Direction::up);
    driver().tap(c.row);
    driver().advance(1);
    auto top = stack_->topViewController();
    if (c.loanInformation) {
      // The cast tells the two screens apart: a row that opened the other one gives null here.
      auto information = std::dynamic_pointer_cast<markDetailViewController>(top);
      ASSERT_TRUE(information);
      EXPECT_EQ(information->ID(), 2);
    } else {
      auto records = std::dynamic_pointer_cast<TheBidRecordsViewController>(top);
      ASSERT_TRUE(records);
      EXPECT_EQ(records->ID(), 2);
    }
    stack_->popViewControllerAnimated(false);
    // The reload has to arrive before the next row is tapped, or that pass would count it as its
    // own.
    EXPECT_TRUE(waitForRequests("4004", sent + 1));
    driver().runUntilIdle();
  }
}

TEST_F(FinancialDetailViewControllerTest, InvestAsksForALoginFirstThenPushesTheBiddingScreen) {
  // Logged out before the detail opens, so the first tap on the button meets no user.
  logOut();
  auto detail = present(1);
  driver().tap("立即投资");
  driver().advance(1);
  // The login comes in a navigation stack of its own, presented over the detail's stack rather
  // than pushed onto it.
  auto login = std::dynamic_pointer_cast<ui::NavigationController>(stack_->presentedViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->viewControllers().front()->title(), ScreenFactory::nameOf(ScreenFactory::Screen::login));
  login->dismissViewController(false);
  driver().advance(1);

  // The same detail is still open; the login state is looked at on the tap, not when the screen
  // was built.
  logInAs("10086");
  driver().tap("立即投资");
  driver().advance(1);
  auto bidding = std::dynamic_pointer_cast<ImmediateInvestmentViewController>(stack_->topViewController());
  ASSERT_TRUE(bidding);
  // The bidding screen must receive the id of the product it was opened from.
  EXPECT_EQ(bidding->ID(), 1);
}

TEST_F(FinancialDetailViewControllerTest, CalculatorShowsTheProductsTermAndATapClosesIt) {
  // Unit "1" means days, so the term reads 30 with the day unit.
  server_->setFixture("4004", product({{"period_unit", "1"}, {"period", "30"}, {"aprStr", "12"}}));
  auto detail = present(5);
  driver().tap("计算器");
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  ASSERT_TRUE(FinancialDetailViewController::overlayWindow());
  // The amount field takes the editing at once, with no extra tap from the user.
  EXPECT_TRUE(calculator->calculateField()->isFirstResponder());
  EXPECT_EQ(calculator->financialTime()->text(), "30天");
  driver().type(calculator->calculateField(), "1000");
  // 1000 x 12 / 100 x 30 / 365 = 9.863014; a term in days is reckoned on a year of 365.
  EXPECT_EQ(calculator->expectedEarningNumber()->text(), "9.863014");
  driver().tap(calculator);
  // Closing drops the overlay window itself, and the field gives up the editing with it.
  EXPECT_FALSE(FinancialDetailViewController::overlayWindow());
  EXPECT_FALSE(calculator->calculateField()->isFirstResponder());
}

// What a reader says of the calculator's results is the figure as the screen shows it, after its caption
// and with its unit, for a term in years, months and days.
TEST_F(FinancialDetailViewControllerTest, CalculatorSaysEachResultAsItIsShownWithItsUnit) {
  struct Case {
    const char* unit;
    const char* period;
    const char* amount;
  };
  // The three units are years (-1), days (1) and months (0). The amounts include one with cents
  // and one below 1, so the spoken figure is tried with short and long numbers.
  for (const Case& c : {Case{"-1", "2", "1000"}, Case{"1", "30", "1000"}, Case{"0", "6", "1000"},
                        Case{"1", "365", "987654.32"}, Case{"-1", "3", "0.5"}}) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.period + " " + c.amount);
    server_->setFixture("4004", product({{"period_unit", c.unit}, {"period", c.period}, {"aprStr", "9.6"}}));
    auto detail = present(5);
    driver().tap("计算器");
    auto calculator = detail->calculate();
    ASSERT_TRUE(calculator);
    driver().type(calculator->calculateField(), c.amount);
    // The expected speech is built from the text on screen and not from a computed figure, so this
    // test holds whatever number of decimals a term unit shows.
    const std::string income = calculator->expectedEarningNumber()->text();
    const std::string total = calculator->TotalNumber()->text();
    // An empty result would have no figure to speak, and the label comparison would prove nothing.
    ASSERT_FALSE(income.empty());
    EXPECT_EQ(ui::accessibilityLabelOf(*calculator->expectedEarningNumber()), "预期收益 " + income + "元");
    EXPECT_EQ(ui::accessibilityLabelOf(*calculator->TotalNumber()), "合计本息 " + total + "元");
    // Closes the overlay, so that the next case opens a calculator for its own product.
    driver().tap(calculator);
  }
}

TEST_F(FinancialDetailViewControllerTest, ShareOffersTheProductAndSaysWhenNothingCanTakeIt) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    bool sheet;
  };
  // One installed application is enough to open the sheet. The schemes stand for the applications
  // found on the device.
  const Case cases[] = {{"nothing installed", {}, false},
                        {"QQ installed", {"mqq"}, true},
                        {"WeChat installed", {"weixin"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the contents recorded for the case before, so the count of one below belongs to this
    // case.
    services::ShareService::shared().reset();
    ui::Application::shared().setInstalledApplicationSchemes(c.installed);
    server_->setFixture("4004", product(Json::object()));
    present(17);
    tapShare();
    const auto& shared = services::ShareService::shared().sharedContents();
    if (!c.sheet) {
      // The alert alone: no sheet waits behind it.
      ASSERT_EQ(driver().alerts().size(), 1u);
      EXPECT_EQ(driver().alerts()[0].title, FinancialDetailViewController::kNoShareTitle);
      EXPECT_EQ(driver().alerts()[0].message, FinancialDetailViewController::kNoShareMessage);
      EXPECT_EQ(driver().alerts()[0].buttons, std::vector<std::string>{"退出"});
      EXPECT_FALSE(services::ShareService::shared().isSheetOpen());
      EXPECT_TRUE(shared.empty());
      driver().tapAlertButton("退出");
      driver().advance(1);
    } else {
      EXPECT_TRUE(driver().alerts().empty());
      // The contents are recorded when the sheet opens, before any target has been picked.
      ASSERT_EQ(shared.size(), 1u);
      EXPECT_TRUE(services::ShareService::shared().isSheetOpen());
      // A position of 0 means the text starts with this phrase; what follows it is left open. The
      // 12.5 comes from the product's aprStr.
      EXPECT_EQ(shared[0].text.rfind("年化12.5的高收益的理财标，速速来抢！青岚贷理财", 0), 0u);
      // The link is built on the server address of the current build and ends in the id given to
      // present().
      EXPECT_EQ(shared[0].url,
                base::BuildSettings::current().apiBaseAddress + "/front/invest/invest?bidId=17");
      EXPECT_EQ(shared[0].title, "青岚贷理财");
      EXPECT_EQ(shared[0].images, std::vector<std::string>{"fenxianglogo.png"});
      // Cancelling must close the sheet quietly, unlike a share that could not be taken.
      services::ShareService::shared().cancelShare();
      EXPECT_TRUE(driver().alerts().empty()) << "a cancelled share says nothing";
    }
    EXPECT_TRUE(driver().alerts().empty());
    root_->dismissViewController(false);
    driver().advance(1);
  }
}

TEST_F(FinancialDetailViewControllerTest, AShareTheChosenApplicationCannotTakeIsSaidOnceTheSheetHasClosed) {
  // The service is shared by the whole program: the registration goes with the test.
  struct Registered {
    Registered() {
      services::ShareService::shared().registerApp(
          {"0a1b2c3d4e5f", "wx0123456789abcdef", "secret", "1000000001", "qqkey"});
    }
    ~Registered() { services::ShareService::shared().reset(); }
  } registered;
  // QQ alone is installed: that is enough for the sheet to open, while the WeChat target picked
  // below has no application to take the share.
  ui::Application::shared().setInstalledApplicationSchemes({"mqq"});
  server_->setFixture("4004", product(Json::object()));
  present(17);
  tapShare();
  ASSERT_TRUE(services::ShareService::shared().isSheetOpen());
  EXPECT_TRUE(driver().alerts().empty());
  ASSERT_TRUE(driver().tap(services::ShareSheet::identifierOfTarget(services::SharePlatform::wechat)));
  // Lets the sheet finish closing. The alert is due only after that, which the next checks confirm
  // by finding no sheet and exactly one alert.
  driver().runUntilIdle();
  EXPECT_FALSE(services::ShareService::shared().isSheetOpen());
  EXPECT_FALSE(services::ShareService::shared().sheet());
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts()[0].title, FinancialDetailViewController::kNoShareTitle);
}

TEST_F(FinancialDetailViewControllerTest, RefusedFirstAnswerLeavesTheViewEmpty) {
  struct Case {
    Json reply;
    const char* shown;
  };
  // The first answer has no msg and falls back to the general busy text, the second shows its own.
  // The error code comes once as a number and once as text, and both count as a refusal.
  const Case cases[] = {{{{"error", 1}}, "服务器繁忙,请稍后再试"},
                        {{{"error", "3"}, {"msg", "标不存在"}}, "标不存在"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // present() stops waiting as soon as the message history is not empty, so a message from the
    // case before would end the wait too early.
    ui::MessageHUD::reset();
    server_->enqueue("4004", standin::Canned{.answer = c.reply});
    auto detail = present(17);
    EXPECT_EQ(lastHud(), c.shown);
    // The table and the button are made only from an accepted answer; after a refusal both are
    // null.
    EXPECT_FALSE(detail->tableView());
    EXPECT_FALSE(detail->investmentButton());
    // Nothing to share before the product is in.
    tapShare();
    EXPECT_TRUE(services::ShareService::shared().sharedContents().empty());
    root_->dismissViewController(false);
    driver().advance(1);
  }
}

TEST_F(FinancialDetailViewControllerTest, FailuresOfARefreshKeepWhatIsShownAndEndTheRefreshing) {
  // A first good answer is needed, since the test is about what stays on screen when a later one
  // fails.
  auto detail = present(2);
  for (const auto& failure : kRequestFailures) {
    SCOPED_TRACE(failure.name);
    // Both histories are cleared, so the sign found below belongs to this failure.
    ui::MessageHUD::reset();
    ui::ProgressHUD::clearHistory();
    failNext("4004", failure.failure);
    // Pulling the header is what sends the request here; the failure was queued just before it.
    ui::RefreshHeader::headerOf(detail->tableView())->beginRefreshing();
    ASSERT_TRUE(awaitFailure());
    expectSignOf(failure);
    // A header left refreshing would keep spinning after the request had ended.
    EXPECT_FALSE(ui::RefreshHeader::headerOf(detail->tableView())->isRefreshing());
    EXPECT_TRUE(driver().showsText("立即投资"));
    // Reachability is shared by the program, so it is forced back on before the next failure is
    // tried.
    net::Reachability::shared().forceState(true);
  }
  // The time-out above was the first of this appearance; a second one stays silent.
  failNext("4004", Failure::timeOut);
  // Taken after the loop, which has sent several requests of its own.
  const auto sent = requestsOf("4004");
  detail->initData();
  ASSERT_TRUE(waitForRequests("4004", sent + 1));
  // Time enough for the unanswered request to run out.
  driver().advance(30.5);
  ASSERT_TRUE(runUntil([&] { return detail->network() == 2; }));
  driver().advance(1);
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(FinancialDetailViewControllerTest, BackClosesTheWholeStack) {
  auto detail = present(2);
  driver().tap("标详情");
  driver().advance(1);
  ASSERT_EQ(stack_->viewControllers().size(), 2u);
  // Called on the detail while the loan information covers it: back() has to dismiss the presented
  // stack as a whole and not just pop one screen.
  detail->back();
  driver().advance(1);
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(FinancialDetailViewControllerTest, FactoryOpensItForThePushedProduct) {
  registerInvestRoadScreens();
  // The pushed id may be a number or text; both must lead to product 17.
  for (const Json& id : {Json(17), Json("17")}) {
    auto detail = std::dynamic_pointer_cast<FinancialDetailViewController>(
        ScreenFactory::make(ScreenFactory::Screen::pushedFinancialDetail, Json{{"id", id}}));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->ID(), 17);
  }
}

TEST_F(FinancialDetailViewControllerTest, PushedDetailMatchesItsReference) {
  server_->setFixture("4004",
                      product({{"title", "青岚稳盈 QL2026-A01"},
                               {"investmentAmountStr", "50000"},
                               {"investExpireTimeStr", deviceTime(3 * 86400 + 5 * 3600 + 20 * 60 + 31)}}));
  present(1);
  // One tick, because the remaining time is still empty right after opening; the picture then
  // holds 3 days, 5 hours, 20 minutes and 30 seconds.
  driver().advance(1);
  EXPECT_TRUE(matchesGolden("pushed_detail"));
}

}  // namespace
