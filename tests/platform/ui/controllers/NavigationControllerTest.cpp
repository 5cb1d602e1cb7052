/*
 * Checks a stack of screens: when it changes, which appearance calls the screens hear and in what
 * order, how the bar and the screen share the window, and when touches are held back. Screens
 * write their calls to a shared log, where a trailing asterisk marks an animated change, and
 * take() hands over the log and empties it. An animated change on screen alters the stack and
 * sends the will-calls at once; the did-calls follow when advance has moved time on by
 * kTransitionDuration. Tests that compare the log therefore take() after setup steps that write to
 * it.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"

namespace ui::testing {
namespace {

class NavigationControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    a_ = screen("A");
    nav_ = NavigationController::initWithRootViewController(a_);
    window_->setRootViewController(nav_);
    // Installing the navigation controller logs A's loading and appearance; dropping those lets
    // each test start from an empty log.
    take();
  }
  std::shared_ptr<RecordingController> a_;
  std::shared_ptr<NavigationController> nav_;
};

TEST_F(NavigationControllerTest, AnimatedPushChangesStackAtOnceAndEndsAfterTransition) {
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, true);
  EXPECT_EQ(nav_->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a_, b}));
  EXPECT_EQ(b->navigationController(), nav_);
  EXPECT_EQ(take(), (Log{"B.didLoad", "A.willDisappear*", "B.willAppear*"}));
  EXPECT_EQ(b->view()->superview(), nav_->view());
  // The old view leaves the hierarchy when the push starts, though A.didDisappear is still to
  // come.
  EXPECT_EQ(a_->view()->superview(), nullptr);
  // Stopping 0.01 short shows that the did-calls wait for the whole duration.
  advance(ViewController::kTransitionDuration - 0.01);
  EXPECT_TRUE(take().empty());
  advance(0.01);
  EXPECT_EQ(take(), (Log{"A.didDisappear*", "B.didAppear*"}));
}

TEST_F(NavigationControllerTest, PopLeavesTheStackBeforeDidDisappear) {
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, false);
  take();
  auto popped = nav_->popViewControllerAnimated(true);
  EXPECT_EQ(popped, b);
  EXPECT_EQ(nav_->topViewController(), a_);
  EXPECT_EQ(take(), (Log{"B.willDisappear*", "A.willAppear*"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"B.didDisappear*", "A.didAppear*"}));
  // The screen noted this inside its own didDisappear, so the link to the navigation controller is
  // cut before that call, not after.
  EXPECT_FALSE(b->hadNavigationControllerAtDidDisappear);
  EXPECT_EQ(b->parentViewController(), nullptr);
}

TEST_F(NavigationControllerTest, PoppedScreenIsReleasedOnceItsTransitionEnds) {
  std::weak_ptr<RecordingController> weak;
  {
    auto b = screen("B");
    // The item belongs to b and its target is b as well. A target held by a strong pointer would
    // form a cycle and b would outlive its pop, so the last check also covers the item.
    b->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitleStyleTargetAction(
        "完成", BarButtonItem::Style::done,
        BarButtonItem::targetAction(b, &RecordingController::loadViewIfNeeded)));
    nav_->pushViewControllerAnimated(b, true);
    weak = b;
  }
  advance(ViewController::kTransitionDuration);
  // The returned pointer is dropped here, which leaves the running transition as the holder of b
  // until its did-calls are sent.
  nav_->popViewControllerAnimated(true);
  EXPECT_NE(weak.lock(), nullptr) << "kept until its did-calls";
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(weak.lock(), nullptr);
}

TEST_F(NavigationControllerTest, PopOfTheRootDoesNothing) {
  EXPECT_EQ(nav_->popViewControllerAnimated(true), nullptr);
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  EXPECT_TRUE(take().empty());
}

TEST_F(NavigationControllerTest, PopToRootTellsOnlyTheShownScreens) {
  auto b = screen("B");
  auto c = screen("C");
  nav_->pushViewControllerAnimated(b, false);
  nav_->pushViewControllerAnimated(c, false);
  take();
  auto popped = nav_->popToRootViewControllerAnimated(false);
  // The removed screens come back in stack order, bottom first. B was covered by C, so it leaves
  // without hearing a call.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
  EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(NavigationControllerTest, PushInNavigationThatIsNotShownLoadsNothingAndTellsNothing) {
  auto hidden = NavigationController::initWithRootViewController(screen("X"));
  auto y = screen("Y");
  hidden->pushViewControllerAnimated(y, true);
  advance(ViewController::kTransitionDuration);
  // The transition time has passed as well, so the did-calls are not merely late: a controller
  // outside the window makes its stack change silently.
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(y->isViewLoaded());
}

TEST_F(NavigationControllerTest, BarShowsTitleAndBackButtonNamedAfterPreviousScreen) {
  a_->setTitle("列表");
  auto b = screen("B");
  b->setTitle("详情");
  nav_->pushViewControllerAnimated(b, false);
  auto bar = nav_->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "详情");
  ASSERT_NE(bar->backButton(), nullptr);
  EXPECT_EQ(bar->backButton()->currentTitle(), "列表");
  // The title follows later changes of the top item.
  b->navigationItem()->setTitle("新标题");
  EXPECT_EQ(bar->titleLabel()->text(), "新标题");
}

TEST_F(NavigationControllerTest, TappingTheBackButtonPopsAnimated) {
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, false);
  take();
  auto back = nav_->navigationBar()->backButton();
  ASSERT_NE(back, nullptr);
  sendTap(window_, centerInWindow(back));
  EXPECT_EQ(nav_->topViewController(), a_);
  // The asterisks prove the button asks for an animated pop; the did-calls are absent because no
  // time has passed.
  EXPECT_EQ(take(), (Log{"B.willDisappear*", "A.willAppear*"}));
}

TEST_F(NavigationControllerTest, LeftItemReplacesBackButtonAndItsTapRunsTheAction) {
  auto b = screen("B");
  int taps = 0;
  b->navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitleStyleTargetAction(
      "关闭", BarButtonItem::Style::plain, [&](BarButtonItem&) { ++taps; }));
  nav_->pushViewControllerAnimated(b, false);
  auto bar = nav_->navigationBar();
  // The item leaves no back button at all, even though a screen lies below B to go back to.
  EXPECT_EQ(bar->backButton(), nullptr);
  ASSERT_EQ(bar->leftItemViews().size(), 1u);
  sendTap(window_, centerInWindow(bar->leftItemViews()[0]));
  EXPECT_EQ(taps, 1);
}

TEST_F(NavigationControllerTest, CustomViewItemIsShownAsGivenAtTheRight) {
  auto custom = View::create(Rect(0, 0, 44, 44));
  a_->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(custom));
  auto bar = nav_->navigationBar();
  EXPECT_EQ(custom->superview(), bar);
  EXPECT_DOUBLE_EQ(custom->frame().maxX(), bar->bounds().width() - NavigationBar::kEdgeMargin);
}

TEST_F(NavigationControllerTest, OpaqueBarPutsTheScreenBelowIt) {
  nav_->navigationBar()->setTranslucent(false);
  window_->layoutIfNeeded();
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, false);
  // The bar starts 20 points down and is 44 high, so the screen starts at 20 + 44 = 64 and keeps
  // 568 - 64 = 504.
  EXPECT_EQ(nav_->navigationBar()->frame(), Rect(0, 20, 320, 44));
  EXPECT_EQ(b->view()->frame(), Rect(0, 64, 320, 568 - 64));

  nav_->setNavigationBarHiddenAnimated(true, true);
  EXPECT_TRUE(nav_->navigationBar()->isHidden());
  // Without the bar the screen gets the whole window, the top 20 points included, and has this
  // frame before any time passes.
  EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 568));
}

TEST_F(NavigationControllerTest, TranslucentBarLetsTheScreenReachUnderItUnlessItsEdgesSayNone) {
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, false);
  EXPECT_EQ(b->view()->frame().y(), 0);
  // Changing the edges on a screen already shown moves it at once from 0 to 64.
  b->setEdgesForExtendedLayout(RectEdge::none);
  EXPECT_EQ(b->view()->frame().y(), 64);
}

// A list screen whose view is its scroll view.
class ListController : public ViewController {
 public:
  void loadView() override {
    auto list = ScrollView::create(Screen::main().bounds());
    list->setContentSize(Size{320, 2000});
    setView(list);
  }
  // The cast is unchecked and holds because loadView installs a ScrollView; a subclass that sets
  // another view would break it.
  std::shared_ptr<ScrollView> list() { return std::static_pointer_cast<ScrollView>(view()); }
};

TEST_F(NavigationControllerTest, ListUnderATranslucentBarStartsBelowIt) {
  auto list = ViewController::make<ListController>();
  nav_->pushViewControllerAnimated(list, false);
  EXPECT_EQ(list->list()->contentInset().top, 64);
  // An offset of -64 draws the content's top at 0 - (-64) = 64, just below the bar. An inset alone
  // would leave the first 64 points hidden.
  EXPECT_EQ(list->list()->contentOffset().y, -64);
  // Laying out again does not add the bar twice; an opaque bar takes the inset back.
  window_->layoutIfNeeded();
  EXPECT_EQ(list->list()->contentInset().top, 64);
  nav_->navigationBar()->setTranslucent(false);
  window_->layoutIfNeeded();
  EXPECT_EQ(list->list()->contentInset().top, 0);
  EXPECT_EQ(list->list()->frame().y(), 64);

  auto untouched = ViewController::make<ListController>();
  // Must come before the push, which is where the inset would be added.
  untouched->setAutomaticallyAdjustsScrollViewInsets(false);
  nav_->navigationBar()->setTranslucent(true);
  nav_->pushViewControllerAnimated(untouched, false);
  EXPECT_EQ(untouched->list()->contentInset().top, 0);
}

TEST_F(NavigationControllerTest, HidesBottomBarWhenPushedHidesTheTabBarUntilPopped) {
  auto tabs = TabBarController::create();
  auto otherNav = NavigationController::initWithRootViewController(screen("T"));
  window_->setRootViewController(tabs);
  tabs->setViewControllers({nav_, otherNav});
  tabs->tabBar()->setTranslucent(false);
  window_->layoutIfNeeded();
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  EXPECT_EQ(nav_->view()->frame().height(), 568 - TabBar::kHeight);

  auto detail = screen("Detail");
  detail->setHidesBottomBarWhenPushed(true);
  nav_->pushViewControllerAnimated(detail, true);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  EXPECT_EQ(nav_->view()->frame().height(), 568);

  // No time has passed since the animated push, so this pop arrives in mid-transition and must
  // still bring the tab bar and the shorter height back.
  nav_->popViewControllerAnimated(true);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  EXPECT_EQ(nav_->view()->frame().height(), 568 - TabBar::kHeight);
}

TEST_F(NavigationControllerTest, PushingAControllerAlreadyInTheStackIsRefused) {
  nav_->pushViewControllerAnimated(a_, false);
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  EXPECT_TRUE(take().empty());
}

TEST_F(NavigationControllerTest, SetViewControllersReplacesStackAndTellsOldAndNewTop) {
  auto x = screen("X");
  auto y = screen("Y");
  nav_->setViewControllers({x, y});
  // X has no entry, not even didLoad: it lies below the new top and is not shown. The bar still
  // gets an item for it.
  EXPECT_EQ(take(), (Log{"Y.didLoad", "A.willDisappear", "Y.willAppear", "A.didDisappear", "Y.didAppear"}));
  EXPECT_EQ(a_->parentViewController(), nullptr);
  EXPECT_EQ(x->navigationController(), nav_);
  EXPECT_EQ(nav_->navigationBar()->items().size(), 2u);
}

// As on the phone, a finger that lands while a screen is pushed, popped, presented or dismissed reaches
// neither screen; once the change has ended a tap lands on the screen in front.
TEST_F(NavigationControllerTest, ATapDuringAScreenChangeGoesNowhereAndOneAfterItLands) {
  struct Case {
    const char* name;
    // Sets up what the change starts from, starts it animated and returns the screen in front after it.
    std::function<std::shared_ptr<ViewController>(NavigationController&,
                                                  const std::shared_ptr<ViewController>&,
                                                  const std::shared_ptr<ViewController>&)>
        change;
  };
  const Case cases[] = {
      {"push",
       [](NavigationController& nav, const auto&, const auto& b) {
         nav.pushViewControllerAnimated(b, true);
         return b;
       }},
      {"pop",
       [](NavigationController& nav, const auto& a, const auto& b) {
         // The starting push is not animated, so the transition running afterwards is the pop
         // alone.
         nav.pushViewControllerAnimated(b, false);
         nav.popViewControllerAnimated(true);
         return a;
       }},
      {"present",
       [](NavigationController& nav, const auto&, const auto& b) {
         nav.presentViewController(b, true);
         return b;
       }},
      {"dismiss",
       [](NavigationController& nav, const auto& a, const auto& b) {
         nav.presentViewController(b, false);
         b->dismissViewController(true);
         return a;
       }},
  };
  const Point finger{160, 300};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = screen("A");
    auto b = screen("B");
    auto nav = NavigationController::initWithRootViewController(a);
    window_->setRootViewController(nav);
    std::vector<std::string> taps;
    for (const auto& [s, name] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
      // The button fills its screen, so a tap that reaches either screen lands on a button and
      // leaves that screen's name in taps.
      auto button = Button::create(s->view()->bounds());
      button->addAction([&taps, name = std::string(name)](Control&) { taps.push_back(name); },
                        ControlEvents::touchUpInside);
      s->view()->addSubview(button);
    }
    auto front = c.change(*nav, a, b);
    EXPECT_TRUE(Application::shared().isInTransition());
    // A null result means no view took the tap.
    EXPECT_EQ(sendTap(window_, finger), nullptr);
    advance(ViewController::kTransitionDuration / 2);
    EXPECT_EQ(sendTap(window_, finger), nullptr);
    EXPECT_TRUE(taps.empty());

    // With the half already gone this makes one and a half durations, well past the end.
    advance(ViewController::kTransitionDuration);
    EXPECT_FALSE(Application::shared().isInTransition());
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_NE(sendTap(window_, finger), nullptr);
    EXPECT_EQ(taps, (std::vector<std::string>{front == a ? "A" : "B"}));
    // The buttons refer to taps, which ends with this pass, so the navigation controller must not
    // stay in the window.
    window_->setRootViewController(nullptr);
  }
}

TEST_F(NavigationControllerTest, AChangeOffScreenOrWithoutAnimationKeepsTakingTouches) {
  auto b = screen("B");
  nav_->pushViewControllerAnimated(b, false);
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  auto hidden = NavigationController::initWithRootViewController(screen("X"));
  hidden->pushViewControllerAnimated(screen("Y"), true);
  // An animated push outside the window runs no transition, so it must not block touches for what
  // is on screen.
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
  // A change whose timer a reset of the run loop dropped never ends: it holds nothing back.
  nav_->popViewControllerAnimated(true);
  EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
  base::RunLoop::main().reset();
  EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

}  // namespace
}  // namespace ui::testing
