/*
 * Tests the driver on two kinds of screen. The first tests walk the demo app as a user would,
 * moving the clock by hand and comparing the lifecycle log, overlays and alerts at each stage. The
 * later ones use a page of buttons placed so that a touch reaches them or is stopped for a known
 * reason, and check the reason given. Time moves through driver().advance or through an action
 * that waits for a transition, so the log is emptied at set points to tell the calls of one stage
 * from those of the next.
 */
#include "platform/testing/Driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

#include "DemoScreens.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/SegmentedControl.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TapFailure;

namespace {

using Strings = std::vector<std::string>;

// Runs the demo tabs with a fresh log for each test. Its helpers empty the log before they return,
// so a test sees only the calls it causes itself.
class DemoFlow : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    log_ = std::make_shared<demo::Lifecycle>();
  }

  // The three-tab frame in a window, its first appearance forgotten.
  std::shared_ptr<demo::DemoTabBarController> showTabs() {
    auto tabs = demo::DemoTabBarController::create(log_);
    showInWindow(tabs);
    log_->take();
    return tabs;
  }

  // The list with the detail of project 3 pushed and shown.
  std::shared_ptr<demo::ProjectDetailController> openDetail() {
    showTabs();
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(driver().tap("项目 3"));
    // Lets the push finish, so that its Did calls are in the log before it is emptied.
    driver().advance(ui::ViewController::kTransitionDuration);
    log_->take();
    return driver().topControllerAs<demo::ProjectDetailController>();
  }

  std::shared_ptr<demo::Lifecycle> log_;
};

// take() empties the log, so the two comparisons split the push in half: the load and the Will
// calls come within the tap, the Did calls only once the clock has passed the transition.
TEST_F(DemoFlow, PushingARowShowsItsDetailWithWillCallsAtOnceAndDidCallsAfterTheTransition) {
  showTabs();
  ASSERT_TRUE(driver().tap("项目 3"));
  EXPECT_THAT(log_->take(),
              ElementsAre("Detail.viewDidLoad", "List.viewWillDisappear", "Detail.viewWillAppear"));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_THAT(log_->take(), ElementsAre("List.viewDidDisappear", "Detail.viewDidAppear"));
  auto detail = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->title(), "项目 3");
  EXPECT_TRUE(driver().showsText("认购项目 3"));
  EXPECT_FALSE(driver().showsText("项目 4")) << "the list left the screen";
}

TEST_F(DemoFlow, ATapRightAfterAPushWaitsForTheScreenToSettleAndLands) {
  showTabs();
  ASSERT_TRUE(driver().tap("项目 3"));
  log_->take();
  const double pushedAt = clock().now();
  // Finding the button does not move the clock, so the check below still meets the push under way.
  auto help = driver().find("帮助");
  ASSERT_TRUE(help);
  EXPECT_EQ(driver().checkTappable(help).failure, TapFailure::ignoringTouches)
      << "the detail still slides in";

  ASSERT_TRUE(driver().tap("帮助"));
  // The clock's seconds since 1970 leave a tenth of a microsecond.
  EXPECT_NEAR(clock().now() - pushedAt, ui::ViewController::kTransitionDuration, 1e-6)
      << "time moved on to the end of the push, no further";
  // One tap leaves two stages in the log: first the end of the push it waited for, then the start
  // of the help screen, whose Did calls are still to come.
  EXPECT_THAT(log_->take(), ElementsAre("List.viewDidDisappear", "Detail.viewDidAppear", "Help.viewDidLoad",
                                        "Detail.viewWillDisappear", "Help.viewWillAppear"));
  // The help screen is itself still coming in, so this tap has to wait in the same way.
  ASSERT_TRUE(driver().tap("关闭"));
  EXPECT_NE(driver().topControllerAs<demo::ProjectDetailController>(), nullptr);
}

TEST_F(DemoFlow, ADoubleTapOnARowPushesOneDetailAndTheSecondTouchGoesNowhere) {
  showTabs();
  const auto result = driver().doubleTap("项目 3");
  ASSERT_TRUE(result);
  // The first tap starts the push, and touches are ignored while it runs, so the second one hits
  // no view.
  EXPECT_EQ(result.secondHitView, nullptr);
  driver().advance(ui::ViewController::kTransitionDuration);
  auto detail = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(detail, nullptr);
  // The list and one detail; a second push would have made it 3.
  EXPECT_EQ(detail->navigationController()->viewControllers().size(), 2u);
  EXPECT_FALSE(ui::Responder::currentFirstResponder()) << "nothing on the detail took the touch";
  // Once the screen has settled, a double tap reaches it twice.
  const auto settled = driver().doubleTap("认购项目 3");
  ASSERT_TRUE(settled);
  EXPECT_NE(settled.secondHitView, nullptr);
}

// Asks the table itself and makes no driver call after the request, so only the run loop can have
// done the layout.
TEST_F(DemoFlow, WhatNeedsLayoutIsLaidOutAsTheLoopTurnsNotWhenTheScreenIsRead) {
  auto tabs = showTabs();
  auto table = tabs->list()->tableView();
  base::RunLoop::main().post([table] { table->setNeedsLayout(); });
  base::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(table->needsLayout()) << "laid out by the loop, with nobody reading the screen";
}

// Going back reports in the same two stages as the push, and the list gets no second viewDidLoad.
TEST_F(DemoFlow, BackButtonPopsToTheListInThePlatformsOrder) {
  openDetail();
  ASSERT_TRUE(driver().tap("项目列表"));  // the back button carries the title of the screen below
  EXPECT_THAT(log_->take(), ElementsAre("Detail.viewWillDisappear", "List.viewWillAppear"));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_THAT(log_->take(), ElementsAre("Detail.viewDidDisappear", "List.viewDidAppear"));
  EXPECT_NE(driver().topControllerAs<demo::ProjectListController>(), nullptr);
}

// Covers three ways to a name: a bar item with a label of its own, a bar item known by its
// picture, and a plain button known by its picture.
TEST_F(DemoFlow, PictureOnlyButtonsAreFoundByTheirLabelOrElseTheirPicturesName) {
  auto detail = openDetail();
  ASSERT_TRUE(detail);
  int backs = 0;
  int shares = 0;
  // The actions count into locals by reference, so they must not run after this test has returned.
  // This item takes the place of the back button, and its action only counts, so the form stays on
  // screen.
  auto back = ui::BarButtonItem::initWithImageStyleTargetAction(
      ui::Image::named("nav_back"), ui::BarButtonItem::Style::plain, [&](ui::BarButtonItem&) { ++backs; });
  back->setAccessibilityLabel("返回");
  detail->navigationItem()->setLeftBarButtonItem(back);
  detail->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithImageStyleTargetAction(
      ui::Image::named("share_icon"), ui::BarButtonItem::Style::plain,
      [&](ui::BarButtonItem&) { ++shares; }));
  auto close = ui::Button::create(ui::Rect(10, 300, 30, 30));
  close->setImageForState(ui::Image::named("close_icon"), ui::ControlState::normal);
  detail->view()->addSubview(close);

  EXPECT_TRUE(driver().tap("返回"));
  EXPECT_FALSE(driver().tryTap("nav_back").tapped) << "a label of its own replaces the picture's name";
  EXPECT_TRUE(driver().tap("share_icon"));
  EXPECT_EQ(driver().find("close_icon"), close);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(shares, 1);
}

// The same two stages hold for presenting and dismissing: Will calls within the tap, Did calls
// after the transition. The form gets its appearance calls again when uncovered, but is not loaded
// again.
TEST_F(DemoFlow, PresentingAndDismissingHelpCoversAndUncoversTheForm) {
  openDetail();
  ASSERT_TRUE(driver().tap("帮助"));
  EXPECT_THAT(log_->take(),
              ElementsAre("Help.viewDidLoad", "Detail.viewWillDisappear", "Help.viewWillAppear"));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_THAT(log_->take(), ElementsAre("Detail.viewDidDisappear", "Help.viewDidAppear"));
  EXPECT_NE(driver().topControllerAs<demo::HelpController>(), nullptr);
  EXPECT_FALSE(driver().tryTap("提交")) << "the form is under the presented screen";

  ASSERT_TRUE(driver().tap("关闭"));
  EXPECT_THAT(log_->take(), ElementsAre("Help.viewWillDisappear", "Detail.viewWillAppear"));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_THAT(log_->take(), ElementsAre("Help.viewDidDisappear", "Detail.viewDidAppear"));
  EXPECT_NE(driver().topControllerAs<demo::ProjectDetailController>(), nullptr);
}

TEST_F(DemoFlow, SwitchingTabsIsImmediateAndLoadsTheNewTabOnce) {
  auto tabs = showTabs();
  ASSERT_TRUE(driver().tap("发现"));
  // All five calls are there without advancing the clock, so a tab switch has no transition to
  // wait for.
  EXPECT_THAT(log_->take(),
              ElementsAre("Discover.viewDidLoad", "List.viewWillDisappear", "Discover.viewWillAppear",
                          "List.viewDidDisappear", "Discover.viewDidAppear"));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_TRUE(driver().showsText("发现页"));

  ASSERT_TRUE(driver().tap("项目"));
  // No viewDidLoad here, since the list was loaded when the tabs were first shown.
  EXPECT_THAT(log_->take(), ElementsAre("Discover.viewWillDisappear", "List.viewWillAppear",
                                        "Discover.viewDidDisappear", "List.viewDidAppear"));
}

TEST_F(DemoFlow, ScrollingAllRowsMakesNoMoreCellsThanFitOnScreenPlusTwo) {
  auto tabs = showTabs();
  auto table = tabs->list()->tableView();
  EXPECT_TRUE(driver().showsText("项目 1"));
  ASSERT_TRUE(driver().swipeToEnd(table, testing::Driver::Direction::up));
  EXPECT_TRUE(driver().showsText("项目 1000"));
  // "项目 1000" is on screen at this point, so this also shows that a text is compared whole and not
  // by its beginning.
  EXPECT_FALSE(driver().showsText("项目 1"));
  // Rows at least partly visible at once: a table 455 high would give 455 / 60 = 7.6, rounded up
  // to 8, and so allow at most 10 cells.
  const int fit =
      static_cast<int>(std::ceil(table->bounds().height() / demo::ProjectListController::kRowHeight));
  EXPECT_LE(tabs->list()->cellsMade(), fit + 2);
  EXPECT_GE(tabs->list()->cellsMade(), fit);

  ASSERT_TRUE(driver().swipeToEnd(table, testing::Driver::Direction::down));
  EXPECT_TRUE(driver().showsText("项目 1"));
  // The bound still holds after going all the way back, so the return trip reuses cells as well.
  EXPECT_LE(tabs->list()->cellsMade(), fit + 2);
}

// Follows one submission by the clock: the overlay at once, the success message after 1 second,
// and the list after another 0.6 seconds and the pop's transition.
TEST_F(DemoFlow, ConfirmedFormShowsOverlaysAndReturnsToTheList) {
  auto detail = openDetail();
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(driver().type("手机号", "13800000000"));
  ASSERT_TRUE(driver().type("密码", "secret"));
  EXPECT_EQ(detail->passwordField()->text(), "secret");
  // One dot for each of the six characters of "secret"; the field's text itself stays readable to
  // the test above.
  EXPECT_TRUE(driver().showsText("••••••")) << "a secure field shows dots";
  ASSERT_TRUE(driver().tap("提交"));

  auto alerts = driver().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "确认提交");
  EXPECT_EQ(alerts[0].message, "手机号 13800000000");
  EXPECT_THAT(alerts[0].buttons, ElementsAre("取消", "确定"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  EXPECT_THAT(detail->submitted(), ElementsAre("13800000000"));
  EXPECT_THAT(driver().hudMessages(), ElementsAre("提交中..."));

  driver().advance(1.0);
  // The first overlay is hidden by now but still listed, so hudMessages is a history and not what
  // is on screen.
  EXPECT_THAT(driver().hudMessages(), ElementsAre("提交中...", "提交成功"));
  EXPECT_TRUE(driver().showsText("提交成功"));
  driver().advance(0.6 + ui::ViewController::kTransitionDuration);
  EXPECT_NE(driver().topControllerAs<demo::ProjectListController>(), nullptr);
  EXPECT_TRUE(driver().alerts().empty());
}

// Four digits stop at the hint, before any confirmation, so neither a number nor an overlay may
// appear.
TEST_F(DemoFlow, ShortNumberGetsAHintAndNothingIsSent) {
  auto detail = openDetail();
  ASSERT_TRUE(driver().type("手机号", "1380"));
  ASSERT_TRUE(driver().tap("提交"));
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts()[0].message, "请输入 11 位手机号");
  EXPECT_TRUE(driver().showsText("请输入 11 位手机号"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  EXPECT_TRUE(detail->submitted().empty());
  EXPECT_TRUE(driver().hudMessages().empty());
}

// The two kinds of overlay come from different classes. Alternating them, with a little time
// between, shows that the list is merged by time and not grouped by kind.
TEST_F(DemoFlow, OverlayMessagesOfBothKindsAreListedInTheOrderShown) {
  auto detail = openDetail();
  ui::MessageHUD::showErrorWithStatus("无可用网络");
  driver().advance(0.1);
  ui::ProgressHUD::showHUDAddedToAnimated(detail->view(), false)->setLabelText("加载中...");
  driver().advance(0.1);
  ui::MessageHUD::showSuccessWithStatus("成功");
  EXPECT_THAT(driver().hudMessages(), ElementsAre("无可用网络", "加载中...", "成功"));
}

TEST_F(DemoFlow, AlertCoversTheScreenBehindIt) {
  openDetail();
  driver().type("手机号", "13800000000");
  driver().tap("提交");
  // The field exists and was reachable before the alert, so the reason has to name the alert.
  auto r = driver().tryTap("密码");
  EXPECT_EQ(r.failure, TapFailure::covered) << r.reason;
  EXPECT_THAT(r.reason, HasSubstr("the alert \"确认提交\" is on screen"));
  // The alert offers "取消" and "确定" only. The macro expects the failure that the plain form
  // records, so it does not fail this test.
  EXPECT_NONFATAL_FAILURE(driver().tapAlertButton("好的"), "no alert or action sheet on screen has a button");
}

// A screen of buttons that a finger can or cannot reach, each for its own reason.
class HitTesting : public testing::AppTest {
 protected:
  // Lays out the buttons so that each meets one obstacle. A view added later lies above the
  // earlier ones, so the order of the calls matters as much as the frames.
  void SetUp() override {
    AppTest::SetUp();
    auto controller = ui::ViewController::create();
    auto root = controller->view();
    root->setBackgroundColor(ui::Color::whiteColor());
    // Each button notes its own title when it fires, so tapped_ tells which one was really
    // reached.
    auto add = [&](const std::string& title, ui::Rect frame, const std::shared_ptr<ui::View>& parent) {
      auto button = ui::Button::buttonWithType(ui::ButtonType::system);
      button->setFrame(frame);
      button->setTitleForState(title, ui::ControlState::normal);
      button->addAction([this, title](ui::Control&) { tapped_.push_back(title); },
                        ui::ControlEvents::touchUpInside);
      parent->addSubview(button);
      return button;
    };
    add("可以点", ui::Rect(20, 30, 120, 40), root);
    add("被盖住", ui::Rect(20, 80, 120, 40), root);
    // Spans x 10 to 210 and y 75 to 125, which takes in the whole button at 20 to 140 by 80 to
    // 120.
    auto cover = ui::View::create(ui::Rect(10, 75, 200, 50));
    cover->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.9, 1));
    root->addSubview(cover);
    add("穿透", ui::Rect(20, 130, 120, 40), root);
    auto glass = ui::Label::create(ui::Rect(10, 125, 200, 50));  // labels let touches through
    root->addSubview(glass);
    add("隐藏", ui::Rect(20, 180, 120, 40), root)->setHidden(true);
    add("禁用", ui::Rect(20, 230, 120, 40), root)->setEnabled(false);
    add("透明", ui::Rect(20, 280, 120, 40), root)->setAlpha(0);
    // The button inside is visible and enabled itself; its parent is what refuses touches. Its y
    // of 5 is relative to the parent, so it sits at 335 on the page.
    auto inert = ui::View::create(ui::Rect(0, 330, 320, 50));
    inert->setUserInteractionEnabled(false);
    root->addSubview(inert);
    add("不响应", ui::Rect(20, 5, 120, 40), inert);
    add("屏幕外", ui::Rect(400, 30, 120, 40), root);
    // Only 40 high and clipping, while its button starts at y 60, so nothing of that button shows.
    auto clip = ui::View::create(ui::Rect(180, 30, 100, 40));
    clip->setClipsToBounds(true);
    root->addSubview(clip);
    add("被裁掉", ui::Rect(0, 60, 100, 40), clip);
    add("半露", ui::Rect(160, 80, 120, 40), root);
    // Covers x 160 to 200, but the button's centre is at 160 + 60 = 220, where a tap still gets
    // through.
    auto corner = ui::View::create(ui::Rect(160, 80, 40, 40));  // covers its left end, not its centre
    corner->setBackgroundColor(ui::Color::blackColor());
    root->addSubview(corner);
    // Low enough to be reachable while no keyboard shows and covered once one does.
    add("键盘下", ui::Rect(20, 500, 120, 40), root);
    field_ = ui::TextField::create(ui::Rect(160, 180, 140, 40));
    field_->setPlaceholder("输入");
    root->addSubview(field_);
    showInWindow(controller);
  }

  std::vector<std::string> tapped_;
  std::shared_ptr<ui::TextField> field_;
};

// Tries buttons that can be found by their title, reachable or not. A good tap must fire that
// button and no other, and a refused one must fire nothing.
TEST_F(HitTesting, EachBlockedButtonIsRefusedWithItsReasonAndNothingFires) {
  struct Case {
    const char* title;
    TapFailure failure;
    const char* reasonPart;
  };
  const Case cases[] = {
      {"可以点", TapFailure::none, "tapped"},     {"穿透", TapFailure::none, "tapped"},
      {"半露", TapFailure::none, "tapped"},       {"被盖住", TapFailure::covered, "covered"},
      {"禁用", TapFailure::disabled, "disabled"}, {"不响应", TapFailure::noInteraction, "takes no touches"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so a touch from the case before cannot pass for this one.
    tapped_.clear();
    auto r = driver().tryTap(c.title);
    EXPECT_EQ(r.failure, c.failure) << c.title << ": " << r.reason;
    EXPECT_THAT(r.reason, HasSubstr(c.reasonPart)) << c.title;
    if (c.failure == TapFailure::none) {
      EXPECT_THAT(tapped_, ElementsAre(c.title));
    } else {
      EXPECT_TRUE(tapped_.empty()) << c.title;
    }
  }
}

// A caption painted over a card lets the touch through to the card, as on a list row; a caption that
// another view is painted over stays covered.
using PassiveViews = testing::AppTest;

// Both captions are labels, which take no touches themselves. What decides is the order: the card
// lies below its caption, while the black view was added after the second caption and lies above
// it.
TEST_F(PassiveViews, CaptionOverACardReachesTheCardButACoveredCaptionDoesNot) {
  auto controller = ui::ViewController::create();
  auto root = controller->view();
  auto card = ui::View::create(ui::Rect(0, 100, 320, 120));
  root->addSubview(card);
  auto caption = ui::Label::create(ui::Rect(15, 110, 160, 20));
  caption->setText("卡片标题");
  root->addSubview(caption);
  auto hidden = ui::Label::create(ui::Rect(15, 300, 160, 20));
  hidden->setText("被遮住的字");
  root->addSubview(hidden);
  auto cover = ui::View::create(ui::Rect(0, 290, 320, 60));
  cover->setBackgroundColor(ui::Color::blackColor());
  root->addSubview(cover);
  showInWindow(controller);

  auto reached = driver().tryTap("卡片标题");
  EXPECT_TRUE(reached.tapped) << reached.reason;
  EXPECT_EQ(reached.hitView, card);
  // Aimed by view instead of by text, so the check does not depend on the covered caption being
  // found.
  auto blocked = driver().tryTap(hidden);
  EXPECT_EQ(blocked.failure, TapFailure::covered) << blocked.reason;
  EXPECT_EQ(blocked.hitView, cover);
}

// Asks in two ways. By text an unseen button simply does not exist; given the view itself, the
// driver says why it cannot be touched.
TEST_F(HitTesting, InvisibleButtonsAreNotFoundByTextAndRefusedByView) {
  struct Case {
    const char* title;
    TapFailure failure;
  };
  const Case cases[] = {
      {"隐藏", TapFailure::hidden},
      {"透明", TapFailure::transparent},
      {"屏幕外", TapFailure::offScreen},
      {"被裁掉", TapFailure::offScreen},
  };
  auto root = driver().topController()->view();
  for (const auto& c : cases) {
    EXPECT_EQ(driver().find(c.title), nullptr) << c.title;
    EXPECT_EQ(driver().tryTap(c.title).failure, TapFailure::notFound) << c.title;
    std::shared_ptr<ui::View> button;
    // Walks the whole view tree without regard to visibility, since the driver will not find these
    // buttons. It is a std::function so that the lambda can call itself by name.
    std::function<void(const std::shared_ptr<ui::View>&)> look = [&](const std::shared_ptr<ui::View>& v) {
      if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->currentTitle() == c.title) button = b;
      for (auto& s : v->subviews()) look(s);
    };
    look(root);
    ASSERT_NE(button, nullptr) << c.title;
    auto r = driver().tryTap(button);
    EXPECT_EQ(r.failure, c.failure) << c.title << ": " << r.reason;
  }
  EXPECT_TRUE(tapped_.empty());
}

// The same button is tried twice and only the keyboard differs, so the first refusal is due to the
// keyboard alone.
TEST_F(HitTesting, KeyboardCoversTheBottomUntilDismissed) {
  ASSERT_TRUE(driver().type(field_, "abc"));
  EXPECT_TRUE(ui::Keyboard::isVisible());
  auto r = driver().tryTap("键盘下");
  EXPECT_EQ(r.failure, TapFailure::coveredByKeyboard) << r.reason;
  driver().dismissKeyboard();
  EXPECT_TRUE(driver().tap("键盘下"));
  EXPECT_THAT(tapped_, ElementsAre("键盘下"));
}

// The plain tap records a test failure, and the macro expects it. The first text looked for shows
// that a missing target is answered with the texts that can be seen.
TEST_F(HitTesting, FailedTapRecordsATestFailureNamingWhatIsVisible) {
  EXPECT_NONFATAL_FAILURE(driver().tap("不存在"), "visible texts: ");
  EXPECT_NONFATAL_FAILURE(driver().tap("被盖住"), "is covered at");
}

TEST_F(HitTesting, TypingGoesThroughTheFieldsDelegate) {
  // Allows a change only while the text stays within 4 UTF-16 units, the length it would have
  // afterwards. With "1234" in the field, adding "5" gives 4 - 0 + 1 = 5 and is refused.
  struct Limit : ui::TextFieldDelegate {
    bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<ui::TextField>& field,
                                                                 ui::Range range,
                                                                 const std::string& s) override {
      return ui::utf16Length(field->text()) - range.length + ui::utf16Length(s) <= 4;
    }
  };
  // Held here so that the delegate lives to the end of the test, whether or not the field keeps
  // it.
  auto limit = std::make_shared<Limit>();
  field_->setDelegate(limit);
  EXPECT_TRUE(driver().type("输入", "123456"));
  // Offered as a single piece, six characters would be refused altogether and leave the field
  // empty. "1234" shows that they are offered in smaller steps, as from a keyboard.
  EXPECT_EQ(field_->text(), "1234");
  EXPECT_TRUE(field_->isFirstResponder());
  EXPECT_TRUE(driver().type("5"));  // into the first responder
  EXPECT_EQ(field_->text(), "1234");
}

// A placeholder counts as visible text, which is why "输入" is expected; so does the title of a
// disabled button.
TEST_F(HitTesting, VisibleTextsReadTopToBottomWithoutHiddenOrClippedOnes) {
  auto texts = driver().visibleTexts();
  EXPECT_THAT(texts, ::testing::IsSupersetOf({"可以点", "穿透", "禁用", "输入", "键盘下"}));
  for (const char* gone : {"隐藏", "透明", "屏幕外", "被裁掉"})
    EXPECT_THAT(texts, ::testing::Not(::testing::Contains(gone)));
  // Gives a text's place in the list. A missing text would give the list's size, so the
  // comparisons mean something only when the check above holds.
  auto at = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  EXPECT_LT(at("可以点"), at("穿透"));
  EXPECT_LT(at("穿透"), at("键盘下"));
}

// A view of a screen's own kind showing two words side by side, each in its half, that notes where it is
// touched: the driver knows it only by what it answers.
class TwoWords : public ui::View {
 public:
  std::vector<std::string> shownTexts() const override { return {"左边", "右边"}; }
  // The areas are in the view's own coordinates, left and right half. An unknown text has no area,
  // which tells it apart from an empty one.
  std::optional<ui::Rect> rectShowingText(const std::string& text) const override {
    const ui::Rect b = bounds();
    if (text == "左边") return ui::Rect(0, 0, b.width() / 2, b.height());
    if (text == "右边") return ui::Rect(b.width() / 2, 0, b.width() / 2, b.height());
    return std::nullopt;
  }
  // Plain views with no action may be passed over as decoration; this one says that it handles
  // touches.
  bool takesTouchesItself() const override { return true; }
  void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event*) override {
    touchedAt.push_back(touches.anyObject().locationInView(this));
  }
  std::vector<ui::Point> touchedAt;
};

TEST_F(HitTesting, AViewOfItsOwnKindIsFoundAndAimedAtByTheTextsItAnswers) {
  auto words = std::make_shared<TwoWords>();
  // Lies in the free strip between the buttons above and the one at y 500, so nothing else can
  // take the touch.
  words->setFrame(ui::Rect(20, 400, 200, 40));
  driver().topController()->view()->addSubview(words);
  EXPECT_THAT(driver().visibleTexts(), ::testing::IsSupersetOf({"左边", "右边"}));
  struct Case {
    const char* word;
    bool rightHalf;
  };
  for (const Case& c : {Case{"左边", false}, Case{"右边", true}}) {
    words->touchedAt.clear();
    ASSERT_TRUE(driver().tap(c.word)) << c.word;
    ASSERT_EQ(words->touchedAt.size(), 1u) << c.word;
    // The view is 200 wide, so its halves meet at x = 100; a tap in the middle of a word's area
    // lands near 50 or 150.
    EXPECT_EQ(words->touchedAt.front().x > 100, c.rightHalf) << c.word << " at " << words->touchedAt.front();
  }
}

TEST_F(HitTesting, SegmentIsTappedByItsTitle) {
  auto segments = ui::SegmentedControl::create({"全部", "收入", "支出"});
  segments->setFrame(ui::Rect(20, 400, 280, 29));
  driver().topController()->view()->addSubview(segments);
  // Starts on the first segment, so the index 2 read below can only come from the tap.
  segments->setSelectedSegmentIndex(0);
  ASSERT_TRUE(driver().tap("支出"));
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
}

}  // namespace
