/*
 * Runs the product detail pushed in a navigation stack, from its "4004" request to the panel, the
 * rows, the bidding button and the calculator in its overlay window. open() only shows the screen,
 * openLoaded() also waits for the answer and the button bar's delay, and openCalculator() goes on
 * to tap the calculator open. Answers must be set before any of the three, since showing the
 * detail sends the request. The calculator lives in a separate window, so several tests check that
 * it closes with its detail, lets notices through above it and leaves no window that swallows
 * taps.
 */
#include "invest/FinancialDetailsViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "invest/FinancialAllViewController.h"
#include "invest/FinancialLowTableViewCell.h"
#include "invest/FinancialModel.h"
#include "invest/FinancialTopView.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "invest/InvestFixture.h"
#include "invest/calculateView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/TextField.h"
#include "shell/ScreenFactory.h"

namespace {

class FinancialDetailsViewControllerTest : public invest_test::InvestFixture {
 protected:
  void TearDown() override {
    // The overlay window is reached through a static call and can outlive its detail, so a test
    // that stopped early must not leave it over the next one.
    if (auto overlay = FinancialDetailsViewController::overlayWindow()) overlay->setHidden(true);
    invest_test::InvestFixture::TearDown();
  }

  std::shared_ptr<FinancialDetailsViewController> open(long id) {
    auto detail = FinancialDetailsViewController::create();
    // The id becomes the request's borrowId, so it is set before the screen is shown.
    detail->setID(id);
    showInNavigation(detail);
    return detail;
  }

  // Opens the product and lets its answer and the bar's delay pass.
  std::shared_ptr<FinancialDetailsViewController> openLoaded(long id) {
    auto detail = open(id);
    // The model exists before the answer does, so its error turning "0" is the sign of success; a
    // message is the sign of failure. Without the second condition a refused product would wait
    // until the time ran out.
    EXPECT_TRUE(runUntil([&] { return detail->model()->error() == "0" || !lastHud().empty(); }));
    // The button bar appears only after this delay, and investmentButton() is null before it.
    driver().advance(FinancialDetailsViewController::kBarDelay);
    return detail;
  }

  // The product's calculator open over its loaded detail.
  std::shared_ptr<FinancialDetailsViewController> openCalculator(Json changes) {
    // The calculator takes rate and term from the loaded product, so these changes decide its
    // figures.
    server_->setFixture("4004", product(std::move(changes)));
    auto detail = openLoaded(7);
    driver().tap("计算器");
    EXPECT_TRUE(detail->calculate());
    return detail;
  }

  // An open product at 12 percent for 6 months with 100 left and an hour to go. Its changes
  // replace or add fields.
  Json product(Json changes) {
    Json answer = {{"error", 0},
                   {"msg", "成功"},
                   {"title", "测试标"},
                   {"aprStr", "12"},
                   {"investmentAmountStr", "100"},
                   {"investExpireTimeStr", deviceTime(3600)},
                   {"paymentMode", "一次性还款"},
                   {"is_debt", 1},
                   {"period_unit", 0},
                   {"period", 6}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      // Null means the key is missing from the answer, as in {"investmentAmountStr", null} for a
      // product without an amount.
      if (it.value().is_null()) {
        answer.erase(it.key());
      } else {
        answer[it.key()] = it.value();
      }
    }
    return answer;
  }
};

TEST_F(FinancialDetailsViewControllerTest, LoadsTheProductAndShowsTheBarThreeTenthsLater) {
  // open() and not openLoaded(), because the bar's delay itself is measured further down.
  auto detail = open(1);
  EXPECT_TRUE(driver().showsText("项目详情"));
  // The title changes only when the answer has come, so it serves as the signal to go on.
  ASSERT_TRUE(runUntil([&] { return detail->navigationItem()->title() == "青岚稳盈 QL2026-A01"; }));
  const auto sent = server_->requestsWithOpt("4004");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("borrowId"), "1");

  auto top = detail->topView();
  EXPECT_EQ(top->yearForYieldLable()->attributedText()->string(), "12%");
  EXPECT_EQ(top->timeLable()->attributedText()->string(), "理财期限:  6个月");
  EXPECT_EQ(top->moneySurplusLable()->text(), "50000元");
  EXPECT_EQ(top->assigenmentLable()->text(), "可转让");
  // Six characters or more: the first four only.
  EXPECT_EQ(top->paymentLable()->text(), "按月付息");
  EXPECT_TRUE(top->isCounting());

  // 0.29 seconds is just short of the delay and 0.31 just past it, so the two checks hold the
  // bar's appearance to about three tenths after the answer.
  driver().advance(0.29);
  EXPECT_FALSE(driver().showsText("立即投资"));
  driver().advance(0.02);
  ASSERT_TRUE(driver().showsText("立即投资"));
  EXPECT_TRUE(detail->investmentButton()->isEnabled());
  EXPECT_EQ(detail->investmentButton()->backgroundColor(), ui::Color::rgb255(191, 46, 46));
}

TEST_F(FinancialDetailsViewControllerTest, InvestButtonIsDecidedByTimeAndAmountLeft) {
  struct Case {
    const char* name;
    Json changes;
    bool open;
    const char* amountShown;
  };
  // The button needs both an amount of at least one and time left. The amount label does not share
  // that rule: 0.50 is shown as it came although the product is closed, and a missing amount shows
  // nothing, not even the unit.
  const Case cases[] = {
      {"amount and time left", Json::object(), true, "100元"},
      {"nothing left", {{"investmentAmountStr", "0"}}, false, "0元"},
      {"less than one yuan", {{"investmentAmountStr", "0.50"}}, false, "0.50元"},
      {"bidding over", {{"investExpireTimeStr", deviceTime(-5)}}, false, "100元"},
      {"no amount", {{"investmentAmountStr", nullptr}}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setFixture("4004", product(c.changes));
    auto detail = openLoaded(7);
    auto button = detail->investmentButton();
    // Stops the test here if the bar has not come, before the button is dereferenced.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), c.open ? "立即投资" : "已结束");
    EXPECT_EQ(button->isEnabled(), c.open);
    EXPECT_EQ(button->backgroundColor(),
              c.open ? ui::Color::rgb255(191, 46, 46) : ui::Color::rgb255(210, 210, 210));
    EXPECT_EQ(detail->topView()->moneySurplusLable()->text(), c.amountShown);
    if (!c.open) {
      EXPECT_EQ(detail->topView()->timeSurplusLable()->text(), "已结束");
    }
  }
}

TEST_F(FinancialDetailsViewControllerTest, InvestAsksForALoginFirstThenPushesTheBiddingScreen) {
  logOut();
  auto detail = openLoaded(1);
  driver().tap("立即投资");
  driver().advance(1);
  // The login is presented over the navigation controller, so it is looked for there and not on
  // the detail.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
      detail->navigationController()->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->viewControllers().front()->title(),
            ScreenFactory::nameOf(ScreenFactory::Screen::login));
  // Nothing was pushed: the bidding screen must not wait behind the login.
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  presented->dismissViewController(false);
  driver().advance(1);

  // After the login the user taps again; the detail does not go on to the bidding by itself.
  logInAs("10086");
  driver().tap("立即投资");
  driver().advance(1);
  auto bidding =
      std::dynamic_pointer_cast<ImmediateInvestmentViewController>(navigation_->topViewController());
  ASSERT_TRUE(bidding);
  // The id must survive the way from the detail to the bidding screen.
  EXPECT_EQ(bidding->ID(), 1);
}

TEST_F(FinancialDetailsViewControllerTest, RowsOpenTheirTabWithIdAndTitleAndOnlyTheLastHasNoLine) {
  auto detail = openLoaded(2);
  for (int row = 0; row < 3; ++row) {
    auto cell = std::dynamic_pointer_cast<FinancialLowTableViewCell>(
        detail->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    ASSERT_TRUE(cell);
    // A cell without its separating line has taken the line out of the view tree, so the superview
    // tells whether it shows.
    EXPECT_EQ(cell->lineView()->superview() != nullptr, row != 2) << row;
  }
  // In the order of the tabs, so the row's index is also the tab number expected from cont().
  const char* rows[] = {"项目详情", "风控措施", "投资记录"};
  for (long row = 0; row < 3; ++row) {
    driver().tap(rows[row]);
    driver().advance(1);
    auto tabs = std::dynamic_pointer_cast<FinancialAllViewController>(navigation_->topViewController());
    ASSERT_TRUE(tabs) << rows[row];
    EXPECT_EQ(tabs->cont(), row);
    EXPECT_EQ(tabs->ID(), 2);
    // The title comes from the loaded product, the id from the detail.
    EXPECT_EQ(tabs->title(), "青岚短盈 QL2026-B02");
    navigation_->popViewControllerAnimated(false);
    driver().advance(1);
  }
}

TEST_F(FinancialDetailsViewControllerTest, RowsReactBeforeTheProductHasComeAndOpenTabsWithoutTitle) {
  // The answer is held back far longer than the test runs, which keeps the detail in its waiting
  // state.
  server_->enqueue("4004", standin::Canned{.delaySeconds = 30});
  auto detail = open(5);
  // Makes sure that the request is under way, so that the taps below fall between sending and
  // answer.
  ASSERT_TRUE(waitForRequests("4004", 1));
  EXPECT_FALSE(detail->investmentButton());
  driver().tap("风控措施");
  driver().advance(1);
  auto tabs = std::dynamic_pointer_cast<FinancialAllViewController>(navigation_->topViewController());
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->cont(), 1);
  EXPECT_EQ(tabs->ID(), 5);
  // The title is taken from the product, which has not come, so the tab gets an empty one and must
  // still open.
  EXPECT_EQ(tabs->title(), "");
}

TEST_F(FinancialDetailsViewControllerTest, FailedAnswerShowsItsMessageOrTheBusyTextAndNoBar) {
  struct Case {
    Json answer;
    const char* shown;
  };
  // The first answer shows its own message; the second has none and falls back to the busy text. A
  // negative number and a text code are both failures.
  const Case cases[] = {{{{"error", -1}, {"msg", "标的已下架"}}, "标的已下架"},
                        {{{"error", "1"}}, "服务器繁忙,请稍后再试"}};
  for (const auto& c : cases) {
    // The wait below ends on any message, so the one from the case before has to go.
    ui::MessageHUD::reset();
    server_->setFixture("4004", c.answer);
    auto detail = open(3);
    ASSERT_TRUE(runUntil([&] { return !lastHud().empty(); }));
    EXPECT_EQ(lastHud(), c.shown);
    // A full second is well past the bar's delay, so a missing button means that no bar comes, not
    // that it is late.
    driver().advance(1);
    EXPECT_FALSE(detail->investmentButton());
    EXPECT_EQ(detail->topView()->moneySurplusLable()->text(), "");
  }
}

TEST_F(FinancialDetailsViewControllerTest, FailuresOfTheRequestShowTheirSignAndNoBar) {
  // A first product brings the access token.
  ASSERT_TRUE(openLoaded(1)->investmentButton());
  for (const auto& c : kRequestFailures) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    // Queued before opening, because open() sends the request straight away.
    failNext("4004", c.failure);
    auto detail = open(1);
    ASSERT_TRUE(awaitFailure());
    expectSignOf(c);
    EXPECT_FALSE(detail->investmentButton());
    EXPECT_EQ(detail->topView()->moneySurplusLable()->text(), "");
    // A failed request leaves the user on the detail instead of taking the screen away.
    EXPECT_EQ(navigation_->topViewController(), detail);
  }
}

TEST_F(FinancialDetailsViewControllerTest, CalculatorWorksOutIncomeForEachTermUnit) {
  struct Case {
    const char* name;
    int unit;
    const char* rate;
    int period;
    const char* amount;
    const char* term;
    const char* income;
    const char* total;
  };
  // Income is amount x rate / 100 x term, with the term in years as days / 365, months / 12 or
  // whole years. For 5000 at 13.20 percent over 90 days that is 162.739726. Days and years show
  // six decimals and months two, while the total always has two here: 5162.74. An unknown unit
  // leaves term, income and total empty.
  const Case cases[] = {
      {"days", 1, "12", 30, "1000", "30天", "9.863014", "1009.86"},
      {"months", 0, "12", 12, "10000", "12个月", "1200.00", "11200.00"},
      {"a year", -1, "12", 1, "10000", "1年", "1200.000000", "11200.00"},
      {"thirty years", -1, "12", 30, "1000", "30年", "3600.000000", "4600.00"},
      // The rate keeps its decimals (the sample products' rates).
      {"rate with decimals, days", 1, "9.6", 30, "1000", "30天", "7.890411", "1007.89"},
      {"rate with decimals, months", 0, "13.5", 12, "10000", "12个月", "1350.00", "11350.00"},
      {"rate with decimals, years", -1, "12.8", 1, "10000", "1年", "1280.000000", "11280.00"},
      {"rate with two decimals, days", 1, "13.20", 90, "5000", "90天", "162.739726", "5162.74"},
      {"rate with two decimals, months", 0, "10.80", 6, "20000", "6个月", "1080.00", "21080.00"},
      {"rate with two decimals, years", -1, "11.50", 2, "3000", "2年", "690.000000", "3690.00"},
      // Single precision would give 132098.98 here.
      {"money in double precision", 0, "12", 7, "123457", "7个月", "8641.99", "132098.99"},
      {"unknown unit", 2, "12", 6, "1000", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setFixture("4004", product({{"period_unit", c.unit}, {"aprStr", c.rate}, {"period", c.period}}));
    auto detail = openLoaded(7);
    // The picture-only button is found by what it does.
    driver().tap("计算器");
    auto calculator = detail->calculate();
    ASSERT_TRUE(calculator);
    EXPECT_TRUE(calculator->calculateField()->isFirstResponder());
    // Amounts are typed on the number pad, so the pad has to be up as soon as the calculator
    // opens.
    EXPECT_EQ(ui::Keyboard::layout(), ui::Keyboard::Layout::numberPad);
    EXPECT_EQ(calculator->earningNumber()->text(), c.rate);
    EXPECT_EQ(calculator->financialTime()->text(), c.term);
    // The term shows whole, never cut to "12个...".
    calculator->layoutIfNeeded();
    // Compares the width the text would like with the width it has; a term such as 12 months is
    // longer than one in days or years.
    EXPECT_LE(calculator->financialTime()->sizeThatFits({1000, 1000}).width,
              calculator->financialTime()->bounds().width())
        << c.term;
    // Before any key the results are blank. Zeros would read as an answer to a question not asked
    // yet.
    EXPECT_EQ(calculator->expectedEarningNumber()->text(), "");
    driver().type(calculator->calculateField(), c.amount);
    EXPECT_EQ(calculator->expectedEarningNumber()->text(), c.income);
    EXPECT_EQ(calculator->TotalNumber()->text(), c.total);
    // A tap on the dimmed area closes the overlay and the keyboard and reaches nothing behind it.
    auto overlay = FinancialDetailsViewController::overlayWindow();
    // Kept in a local pointer, since the static call returns null after closing and the window
    // could not be asked whether it is hidden.
    ASSERT_TRUE(overlay);
    driver().tap(overlay->subviews().front());
    EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(calculator->calculateField()->isFirstResponder());
    // The tap that closes the overlay must not also reach a row of the detail and push a screen.
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  }
}

TEST_F(FinancialDetailsViewControllerTest, ClearedAmountGivesTheResultsOfZero) {
  auto detail = openCalculator({{"period_unit", 1}, {"period", 30}});
  auto field = detail->calculate()->calculateField();
  // Types an amount and takes it back, which is not the same as never typing: the field has
  // changed, so results are worked out for an empty text, taken as zero.
  driver().type(field, "5");
  field->deleteBackward();
  // A term in days shows six decimals, for zero as well.
  EXPECT_EQ(detail->calculate()->expectedEarningNumber()->text(), "0.000000");
  EXPECT_EQ(detail->calculate()->TotalNumber()->text(), "0.00");
}

// A reader hears each figure with its caption and unit as the figure stands now, key after key.
TEST_F(FinancialDetailsViewControllerTest, AReaderHearsTheCalculatorsFiguresWithTheirCaptionsAsTheyChange) {
  auto detail = openCalculator({{"period_unit", 1}, {"period", 30}});
  auto field = detail->calculate()->calculateField();
  // Reads the labels afresh on each call, because the figures change with every key.
  const auto heard = [&] {
    std::vector<std::string> said;
    for (const auto& element : driver().accessibilityElements()) said.push_back(element.label);
    return said;
  };
  const auto holds = [](const std::vector<std::string>& said, const std::string& wanted) {
    return std::find(said.begin(), said.end(), wanted) != said.end();
  };
  // Taken before any amount is typed, when only the product's rate and term have figures.
  const auto before = heard();
  EXPECT_TRUE(holds(before, "年化率 12%")) << ::testing::PrintToString(before);
  EXPECT_TRUE(holds(before, "投资期限 30天")) << ::testing::PrintToString(before);
  // No amount yet: the income is its caption alone, which is not read a second time apart.
  EXPECT_EQ(std::count(before.begin(), before.end(), "预期收益"), 1) << ::testing::PrintToString(before);
  // The keys add up in the field: "1" makes 1, and "000" after it makes 1000. At 12 percent over
  // 30 days 1 earns 0.009863 and the total 1.009863 is spoken as 1.01; for 1000 it is 9.863014 and
  // 1009.86.
  const std::pair<const char*, std::vector<const char*>> typed[] = {
      {"1", {"预期收益 0.009863元", "合计本息 1.01元"}},
      {"000", {"预期收益 9.863014元", "合计本息 1009.86元"}},
  };
  for (const auto& [keys, figures] : typed) {
    driver().type(field, keys);
    const auto said = heard();
    for (const char* figure : figures)
      EXPECT_TRUE(holds(said, figure)) << keys << ": " << ::testing::PrintToString(said);
  }
}

TEST_F(FinancialDetailsViewControllerTest, CalculatorShowsTheFiguresOfTheWholeAmountOrNoneAndSaysWhy) {
  // An empty income stands for a refused text, and the message expected below is derived from it.
  struct Case {
    const char* text;
    // Typed key by key on the pad; otherwise the text reaches the field whole, as from a desktop
    // keyboard or a paste, whatever keys the pad draws.
    bool typed;
    // Both figures empty when the text is refused.
    const char* income;
    const char* total;
  };
  // Named so that it lives as long as the cases, which keep only a pointer to its characters.
  const std::string longRun(200, '9');
  // Twelve months at 12 percent make the income 0.12 of the amount, so 10000.5 gives 1200.06 and
  // 11200.56. Accepted texts start with a digit and have at most two decimals; leading zeros and a
  // point at the end are fine. 999999999.99 still passes and 1000000000 does not. Grouping commas,
  // signs, spaces, exponents and full-width digits are refused as a whole, never read up to the
  // odd character.
  const Case cases[] = {
      {"10000", true, "1200.00", "11200.00"},
      {"10000.5", true, "1200.06", "11200.56"},
      {"12.", true, "1.44", "13.44"},
      {"0.05", true, "0.01", "0.06"},
      {"007", true, "0.84", "7.84"},
      {"0000000000001", true, "0.12", "1.12"},
      {"999999999.99", true, "120000000.00", "1119999999.99"},
      {"10,000", false, "", ""},
      {"1e3", false, "", ""},
      {"1.2.3", true, "", ""},
      {".", true, "", ""},
      {".5", true, "", ""},
      {"10000.555", true, "", ""},
      {"1000000000", true, "", ""},
      {longRun.c_str(), true, "", ""},
      {" 100", false, "", ""},
      {"-100", false, "", ""},
      {"１００", false, "", ""},
  };
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 12}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  auto field = calculator->calculateField();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Accepted texts must leave no message, so one from a refused case before has to be cleared.
    ui::MessageHUD::reset();
    // The figures of an amount before show whether the text's own figures replace them.
    field->setText("");
    driver().type(field, "1");
    // 1 gives 1.12 in total. With these figures on screen, a refused text that failed to blank
    // them would be noticed.
    ASSERT_EQ(calculator->TotalNumber()->text(), "1.12");
    field->setText("");
    if (c.typed) {
      driver().type(field, c.text);
    } else {
      field->setText(c.text);
      // Text set by code needs the change announced by hand, with the field as sender, for the
      // calculator to take it in.
      base::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification",
                                                     static_cast<const ui::View*>(field.get()), field);
    }
    // The field must hold the text unaltered; otherwise a refusal could come from dropped
    // characters and not from the calculator's own check.
    ASSERT_EQ(field->text(), c.text);
    EXPECT_EQ(calculator->expectedEarningNumber()->text(), c.income);
    EXPECT_EQ(calculator->TotalNumber()->text(), c.total);
    const bool refused = *c.income == '\0';
    // A refusal has to say why, and an accepted amount has to say nothing.
    EXPECT_EQ(lastHud(), refused ? calculateView::kWrongAmount : "");
  }
}

TEST_F(FinancialDetailsViewControllerTest, ATapOnTheAmountBeingTypedKeepsTheCalculatorAndTheTyping) {
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 12}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  ASSERT_TRUE(calculator->calculateField()->isFirstResponder());
  // As a script does it: the field by its placeholder, then the keys into whatever is being edited.
  ASSERT_TRUE(driver().tap("请输入理财金额").tapped);
  // The placeholder lies inside the panel, and a tap there must not count as one on the dimmed
  // area.
  EXPECT_TRUE(FinancialDetailsViewController::overlayWindow());
  EXPECT_TRUE(calculator->calculateField()->isFirstResponder());
  // No target is named, so the keys go to whatever is being edited. 10000 at 12 percent for 12
  // months then totals 11200.00.
  ASSERT_TRUE(driver().type("10000").tapped);
  EXPECT_EQ(calculator->TotalNumber()->text(), "11200.00");
  // The same tap again, now with text in the field and no placeholder to find.
  ASSERT_TRUE(driver().tap(calculator->calculateField()).tapped);
  EXPECT_TRUE(FinancialDetailsViewController::overlayWindow());
  EXPECT_TRUE(calculator->calculateField()->isFirstResponder());
  // Around the panel a tap still closes it.
  driver().tap(FinancialDetailsViewController::overlayWindow()->subviews().front());
  EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
  EXPECT_FALSE(calculator->calculateField()->isFirstResponder());
}

// However the detail goes with its calculator up, the calculator goes with it, and the screen left
// takes taps again; Escape closes the calculator alone, once the editing has ended.
TEST_F(FinancialDetailsViewControllerTest, TheCalculatorGoesWithItsDetailWhicheverWayAndNeverStrandsTaps) {
  using Key = ui::KeyboardFocus::Key;
  // One way of leaving, and whether the detail should still be on top afterwards.
  struct Case {
    const char* name;
    std::function<void(FinancialDetailsViewController&)> leave;
    bool detailStays;
  };
  // Makes an action that presses the given keys in turn. The inner function keeps its own copy of
  // the list, as it runs after this one has returned.
  const auto pressKeys = [this](std::vector<Key> keys) {
    return [this, keys](FinancialDetailsViewController&) {
      for (Key key : keys) EXPECT_TRUE(driver().pressKey(key));
    };
  };
  // The first Escape only ends the editing and the second closes the calculator. The other three
  // ways are taken by code and not by the user, so nothing taps the dimmed area first, and the
  // calculator has to notice by itself that its detail is going.
  const Case cases[] = {
      {"Escape ends the editing, Escape again closes it", pressKeys({Key::escape, Key::escape}), true},
      {"a flow goes back",
       [](FinancialDetailsViewController& d) { d.navigationController()->popViewControllerAnimated(true); },
       false},
      {"a flow pushes a screen",
       [](FinancialDetailsViewController& d) {
         d.navigationController()->pushViewController(ui::ViewController::make<ui::ViewController>(), true);
       },
       false},
      {"a flow presents a screen",
       [](FinancialDetailsViewController& d) {
         d.navigationController()->presentViewController(ui::ViewController::make<ui::ViewController>(),
                                                         true);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->setFixture("4004", product({}));
    int opened = 0;
    auto home = ui::ViewController::make<ui::ViewController>();
    // A button on the screen underneath, used at the end to prove that taps get through again.
    auto mine = ui::Button::create(ui::Rect(20, 300, 280, 44));
    mine->setTitleForState("我的账户", ui::ControlState::normal);
    mine->addAction([&opened](ui::Control&) { ++opened; }, ui::ControlEvents::touchUpInside);
    home->view()->addSubview(mine);
    showInNavigation(home);
    auto detail = FinancialDetailsViewController::create();
    detail->setID(7);
    // The detail needs a screen below it here, or there would be nothing to go back to.
    navigation_->pushViewController(detail, false);
    ASSERT_TRUE(runUntil([&] { return detail->model()->error() == "0"; }));
    driver().advance(FinancialDetailsViewController::kBarDelay);
    // Opened from the keyboard, so that the focus has a place on the detail to return to.
    ASSERT_TRUE(driver().tabTo("计算器"));
    ASSERT_TRUE(driver().pressKey(Key::activate));
    driver().advance(1);
    ASSERT_TRUE(FinancialDetailsViewController::overlayWindow());
    ASSERT_TRUE(detail->calculate()->calculateField()->isFirstResponder());
    EXPECT_TRUE(driver().pressKey(Key::tab));
    // The detail behind is still there, so the focus could wander onto it; it has to stay inside
    // the overlay.
    EXPECT_EQ(driver().focusedElement()->view, detail->calculate()->calculateField())
        << "Tab stays on the calculator";
    c.leave(*detail);
    driver().advance(1);
    EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
    // Being on top of the stack is not enough, as a presented screen covers it without changing
    // the stack.
    EXPECT_EQ(navigation_->topViewController() == detail && !navigation_->presentedViewController(),
              c.detailStays);
    if (c.detailStays) {
      EXPECT_TRUE(driver().focusedElement()) << "the focus is back on the detail";
      EXPECT_TRUE(driver().tap("立即投资"));
      driver().advance(1);
      // The tap just made has moved on from the detail, and the way home below is meant for the
      // other cases.
      continue;
    }
    // Goes back to the home screen from wherever the case ended: first what was presented, then
    // what was pushed.
    if (navigation_->presentedViewController()) navigation_->dismissViewController(false);
    while (navigation_->viewControllers().size() > 1) navigation_->popViewControllerAnimated(false);
    driver().advance(1);
    EXPECT_TRUE(driver().tap("我的账户"));
    // One tap counts once, so the button got it directly and no earlier tap had leaked through to
    // it.
    EXPECT_EQ(opened, 1);
  }
}

TEST_F(FinancialDetailsViewControllerTest, PanelCountsDownEverySecondAndEnds) {
  // One tick takes 90062 seconds to 90061, which has a one in each place: a day, an hour, a minute
  // and a second.
  server_->setFixture("4004", product({{"investExpireTimeStr", deviceTime(86400 + 3600 + 60 + 2)}}));
  auto detail = open(7);
  // Waits for the countdown and not for the bar, whose delay would use up part of the first
  // second.
  ASSERT_TRUE(runUntil([&] { return detail->topView()->isCounting(); }));
  auto label = detail->topView()->timeSurplusLable();
  EXPECT_EQ(label->text(), "");
  driver().advance(1);
  EXPECT_EQ(label->text(), "1天1时1分1秒");
  // Gives the running panel two seconds to go, so the end is reached without waiting a day.
  detail->topView()->setTime(2);
  driver().advance(1);
  EXPECT_EQ(label->text(), "0天0时0分1秒");
  driver().advance(1);
  EXPECT_EQ(label->text(), "已结束");
}

TEST_F(FinancialDetailsViewControllerTest, CountdownStopsWhileTheDetailIsCoveredAndTakesTheTimeAgainAfter) {
  server_->setFixture("4004", product({{"investExpireTimeStr", deviceTime(100)}}));
  auto detail = openLoaded(7);
  auto panel = detail->topView();
  ASSERT_TRUE(panel->isCounting());
  // Pushing any screen over the detail must stop the countdown, which would otherwise tick unseen.
  navigation_->pushViewController(ui::ViewController::create(), false);
  EXPECT_FALSE(panel->isCounting());
  driver().advance(10);
  navigation_->popViewControllerAnimated(false);
  // It resumes on its own when the detail is back, with no new answer needed.
  EXPECT_TRUE(panel->isCounting());
  driver().advance(1);
  // The bar's delay, the ten covered seconds and one more make about 11.3 of the 100. That leaves
  // 88 whole seconds, shown as 1 minute 28; had the covered time been lost, it would still read
  // over a minute and a half.
  EXPECT_EQ(panel->timeSurplusLable()->text(), "0天0时1分28秒");
}

TEST_F(FinancialDetailsViewControllerTest, TermUnitsAndTransferBadgeOfThePanel) {
  struct Case {
    Json unit;
    int period;
    Json debt;
    const char* mode;
    const char* term;
    const char* badge;
    const char* modeShown;
  };
  // Payment modes of six characters or more are cut to four, so the six-character one loses its
  // end while the five-character one stays whole. Unit 2 reads as months on this panel, although
  // the calculator leaves the term blank for it.
  const Case cases[] = {{1, 30, 1, "一次性还款", "理财期限:  30天", "可转让", "一次性还款"},
                        {-1, 1, 0, "按月付息,到期还本", "理财期限:  1年", "不可转让", "按月付息"},
                        {0, 6, 2, "等额本息还款", "理财期限:  6个月", "不可转让", "等额本息"},
                        {2, 6, "1", "", "理财期限:  6个月", "不可转让", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // Model and panel are used directly, without a controller, so the cases need no server.
    FinancialModel model;
    model.setValuesForKeysWithDictionary(product(
        {{"period_unit", c.unit}, {"period", c.period}, {"is_debt", c.debt}, {"paymentMode", c.mode}}));
    auto panel = FinancialTopView::initWithFrame(ui::Rect(0, 0, 320, 250));
    panel->setFinancialModel(model);
    EXPECT_EQ(panel->timeLable()->attributedText()->string(), c.term);
    EXPECT_EQ(panel->assigenmentLable()->text(), c.badge);
    EXPECT_EQ(panel->paymentLable()->text(), c.modeShown);
    // The figures of the rate stand large, the percent sign small.
    const auto rate = *panel->yearForYieldLable()->attributedText();
    EXPECT_EQ(rate.string(), "12%");
    EXPECT_DOUBLE_EQ(rate.attributesAt(0).font->pointSize(), 75);
    // The rate is two digits here, which puts the percent sign at position 2.
    EXPECT_DOUBLE_EQ(rate.attributesAt(2).font->pointSize(), 14);
  }
}

TEST_F(FinancialDetailsViewControllerTest, DetailAndCalculatorMatchTheirReferences) {
  const Json answer = product({{"title", "青岚稳盈 QL2026-A01"},
                               {"investmentAmountStr", "50000"},
                               {"investExpireTimeStr", deviceTime(3 * 86400 + 5 * 3600 + 20 * 60 + 31)},
                               {"paymentMode", "按月付息,到期还本"}});
  server_->setFixture("4004", answer);
  auto detail = openLoaded(1);
  // The first tick fills in the remaining time, which would be blank in the picture.
  driver().advance(1);
  EXPECT_TRUE(matchesGolden("detail_product"));
  driver().tap("计算器");
  // The product runs for 6 months at 12 percent, so the picture holds an income of 600.00 and a
  // total of 10600.00.
  driver().type(detail->calculate()->calculateField(), "10000");
  EXPECT_TRUE(matchesGolden("detail_calculator"));
}

// The view a finger at that point of the screen reaches: the front-most window that takes it decides.
std::shared_ptr<ui::View> touchedAt(ui::Point onScreen) {
  // Listed from back to front, hence the walk from the end.
  auto windows = ui::Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    // The window's origin is taken off, because a hit test works in the window's own coordinates.
    // A window that returns null lets the touch through to the next one behind.
    if (auto hit = (*it)->hitTest(onScreen - (*it)->frame().origin)) return hit;
  }
  return nullptr;
}

TEST_F(FinancialDetailsViewControllerTest,
       ANoticeRaisedInTheCalculatorShowsAboveItAndIsAnsweredWithoutClosingIt) {
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 12}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  driver().type(calculator->calculateField(), "10");
  // Raised while the overlay window is up, which is the case of interest: the notice has to come
  // in front of that window.
  auto notice = ui::AlertView::create("没有输入", "这一栏不收“,”，它没有输入。", {}, std::string("好"));
  notice->show();
  driver().runUntilIdle();
  // Every part of the notice, its title too, takes the finger itself: nothing lies over it.
  for (const auto& part : {std::static_pointer_cast<ui::View>(notice->titleLabel()),
                           std::static_pointer_cast<ui::View>(notice->messageLabel()),
                           std::static_pointer_cast<ui::View>(notice->buttons().front())}) {
    // Converting to a null view gives screen coordinates, which is what touchedAt() expects.
    const auto hit = touchedAt(part->convertPointToView(part->bounds().center(), nullptr));
    ASSERT_TRUE(hit);
    // Either the notice itself or something inside it may take the touch; a view of the calculator
    // would mean that it lies above.
    EXPECT_TRUE(hit == notice || hit->isDescendantOfView(notice.get())) << hit.get();
  }
  EXPECT_TRUE(driver().showsText("没有输入"));
  ASSERT_TRUE(driver().tapAlertButton("好").tapped);
  // The alert counts as gone only once its closing animation has run.
  driver().advance(ui::AlertView::kDismissDuration);
  EXPECT_TRUE(driver().alerts().empty());
  auto overlay = FinancialDetailsViewController::overlayWindow();
  ASSERT_TRUE(overlay);
  EXPECT_FALSE(overlay->isHidden());
  // The same object as before, so the calculator was neither closed nor built again behind the
  // notice.
  EXPECT_EQ(detail->calculate(), calculator);
  EXPECT_TRUE(calculator->calculateField()->isFirstResponder());
  EXPECT_EQ(calculator->calculateField()->text(), "10");
  // Once answered, the notice's window takes no touch: the dimmed area closes the calculator again.
  driver().tap(overlay->subviews().front());
  EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
}

TEST_F(FinancialDetailsViewControllerTest, NoFiguresShowWhileTypingHeldBackFromTheAmountStands) {
  struct Case {
    const char* name;
    // After the refusal: the notice is answered, or the text changes (typing goes on once it is).
    bool answered;
    const char* typedAfter;
    const char* total;
  };
  // Both ways lift the refusal. At 12 percent for 12 months the text 10 totals 11.20 again once
  // answered; with "0" typed it is 100 and 112.00, and with "000" it is 10000 and 11200.00.
  const Case cases[] = {
      {"answered", true, "", "11.20"},
      {"text changed", false, "0", "112.00"},
      {"answered, then typed on", true, "000", "11200.00"},
  };
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 12}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  auto field = calculator->calculateField();
  auto& center = base::NotificationCenter::defaultCenter();
  // Posts a notification the way the keyboard does, with the input as sender and as the object
  // passed along.
  auto post = [&](const char* name, const std::shared_ptr<ui::View>& input) {
    center.post(name, static_cast<const ui::View*>(input.get()), input);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The calculator is the same through all cases, so the text starts over each time.
    field->setText("");
    // "10,000" from the desktop's keys: the comma and what follows it were held back.
    driver().type(field, "10");
    ASSERT_EQ(calculator->TotalNumber()->text(), "11.20");
    post(ui::Keyboard::kTypingRefusedNotification, field);
    EXPECT_TRUE(calculator->isRefusalStanding());
    // The field still reads 10, but that is not what the user meant to type, so figures for it
    // would mislead.
    EXPECT_EQ(calculator->expectedEarningNumber()->text(), "");
    EXPECT_EQ(calculator->TotalNumber()->text(), "");
    // Another input's refusal and answer are not the calculator's.
    auto other = ui::TextField::create();
    // Sent by a field outside the calculator; reacting to it would bring the figures back although
    // the calculator's own refusal still stands.
    post(ui::Keyboard::kTypingRefusalAnsweredNotification, other);
    EXPECT_EQ(calculator->TotalNumber()->text(), "");
    // Time alone must not lift the refusal, only an answer or a change of the text.
    driver().advance(10);
    EXPECT_EQ(calculator->TotalNumber()->text(), "");
    if (c.answered) post(ui::Keyboard::kTypingRefusalAnsweredNotification, field);
    if (*c.typedAfter) driver().type(field, c.typedAfter);
    // Must hold after an answer alone and after typing alone, which is why both lines above are
    // conditional.
    EXPECT_FALSE(calculator->isRefusalStanding());
    EXPECT_EQ(calculator->TotalNumber()->text(), c.total);
    EXPECT_NE(calculator->expectedEarningNumber()->text(), "");
  }
}

TEST_F(FinancialDetailsViewControllerTest, TheCalculatorHearsEachChangeOnceAndNothingOnceReplaced) {
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 12}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  // Laid out again and again, as rotations and keyboards do; a wrong amount is still said once.
  for (int i = 0; i < 3; ++i) {
    // If each layout pass signed up for the field's changes again, one wrong key would be reported
    // several times over.
    calculator->setNeedsLayout();
    calculator->layoutIfNeeded();
  }
  const std::size_t before = driver().hudMessages().size();
  // "1", "1." and "1.2" are all accepted amounts; only the last point makes the text wrong. One
  // new message is therefore right, and a second could only come from a change heard twice.
  driver().type(calculator->calculateField(), "1.2.");
  const auto messages = driver().hudMessages();
  ASSERT_EQ(messages.size(), before + 1);
  EXPECT_EQ(messages.back(), calculateView::kWrongAmount);

  // Weak pointers watch the first calculator and its field without keeping them alive.
  std::weak_ptr<calculateView> first = calculator;
  std::weak_ptr<ui::TextField> firstField = calculator->calculateField();
  // The test's own pointer has to go, or the first calculator could never be released.
  calculator.reset();
  driver().tap(FinancialDetailsViewController::overlayWindow()->subviews().front());
  // Opening again puts a new calculator in place of the old one, which the detail may hold until
  // then.
  driver().tap("计算器");
  ASSERT_TRUE(detail->calculate());
  // Anything still holding the first calculator, such as a listener left signed up, would show
  // here.
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(firstField.expired());
}

TEST_F(FinancialDetailsViewControllerTest, TheWrongAmountMessageShowsAboveTheCalculatorOnOneLine) {
  auto detail = openCalculator({{"period_unit", 0}, {"aprStr", "12"}, {"period", 3}});
  auto calculator = detail->calculate();
  ASSERT_TRUE(calculator);
  driver().type(calculator->calculateField(), "1.2.3");
  ASSERT_EQ(lastHud(), calculateView::kWrongAmount);
  auto hud = ui::MessageHUD::shared();
  // In the detail's own window the message would lie behind the calculator and go unseen.
  EXPECT_EQ(hud->window(), FinancialDetailsViewController::overlayWindow());
  const auto label = hud->statusLabel();
  // The frame the message actually got, compared below with the size that its text asks for.
  const ui::Rect frame = label->frame();
  // On a phone's width it takes one line, whole, on the screen.
  const ui::Size oneLine = label->sizeThatFits(ui::Size{1e6, 1e6});
  // A label narrower than its text on one line would have to wrap or cut it.
  EXPECT_LE(oneLine.width, frame.width());
  EXPECT_GE(frame.height(), oneLine.height);
  // Converted to screen coordinates, since the label's frame is relative to the view that holds
  // it.
  const ui::Rect onScreen = label->convertRectToView(label->bounds(), nullptr);
  EXPECT_GE(onScreen.minX(), 0);
  EXPECT_LE(onScreen.maxX(), ui::Screen::main().bounds().width());
  // Less than two line heights, so the text cannot have been laid out on a second line.
  EXPECT_LT(frame.height(), 2 * oneLine.height);
}

}  // namespace
