/*
 * Checks the life of a screen: lazy loading of its view, the order of callbacks when it is
 * presented, dismissed or replaced, containment, and release after dismissal. Controllers from
 * screen() write their callbacks to a log, with a star for animated ones, and take() returns that
 * log and starts a new one. Tests therefore call take() after setting up, act, and compare the
 * next log exactly. An animated transition logs its "will" half within the call and its "did" half
 * after advance(kTransitionDuration).
 */
#include "platform/ui/controllers/ViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/controllers/TabBarController.h"

namespace ui::testing {
namespace {

using ViewControllerTest = ControllerTest;

TEST_F(ViewControllerTest, ViewLoadsOnFirstUseOnceAndBelongsToTheController) {
  auto a = screen("A");
  EXPECT_FALSE(a->isViewLoaded());
  // Asking isViewLoaded() must not load the view itself, so the log still has to be empty here.
  EXPECT_TRUE(take().empty());
  auto view = a->view();
  EXPECT_TRUE(a->isViewLoaded());
  EXPECT_EQ(view, a->view());
  // view() has run twice by now, yet there is one didLoad: the second call returned the stored
  // view.
  EXPECT_EQ(take(), (Log{"A.didLoad"}));
  EXPECT_EQ(view->frame(), Screen::main().bounds());
  EXPECT_EQ(view->nextResponder(), a);
}

TEST_F(ViewControllerTest, TitleAlsoTitlesNavigationItemAndTabItem) {
  auto a = screen("A");
  a->setTitle("青岚贷");
  // The tab item's own title, set later, must not flow back into the navigation item, which keeps
  // the controller's title.
  a->tabBarItem()->setTitle("精选");
  EXPECT_EQ(a->navigationItem()->title(), "青岚贷");
  EXPECT_EQ(a->tabBarItem()->title(), "精选");
}

TEST_F(ViewControllerTest, PresentAnimatedCallsWillAtOnceAndDidAfterTheTransition) {
  auto root = screen("R");
  window_->setRootViewController(root);
  take();
  auto p = screen("P");
  bool completed = false;
  root->presentViewControllerAnimatedCompletion(p, true, [&] { completed = true; });
  EXPECT_EQ(take(), (Log{"P.didLoad", "R.willDisappear*", "P.willAppear*"}));
  EXPECT_EQ(root->presentedViewController(), p);
  EXPECT_EQ(p->presentingViewController(), root);
  EXPECT_EQ(p->view()->superview(), window_);
  // The presenter's view leaves the window within the call, while its didDisappear and the
  // completion block wait for the end of the transition.
  EXPECT_EQ(root->view()->superview(), nullptr);
  EXPECT_FALSE(completed);
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"R.didDisappear*", "P.didAppear*"}));
  EXPECT_TRUE(completed);
}

TEST_F(ViewControllerTest, PresentedStackLoadsItsScreenBeforeThePresenterHears) {
  auto root = screen("R");
  window_->setRootViewController(root);
  take();
  root->presentViewControllerAnimatedCompletion(NavigationController::initWithRootViewController(screen("P")),
                                                true);
  // The navigation controller logs nothing itself. Its inner screen is loaded before R hears
  // willDisappear, just as when P is presented directly.
  EXPECT_EQ(take(), (Log{"P.didLoad", "R.willDisappear*", "P.willAppear*"}));
}

TEST_F(ViewControllerTest, DismissFromInnerControllerOfPresentedStackClosesTheWholeStack) {
  auto root = screen("R");
  window_->setRootViewController(root);
  auto p1 = screen("P1");
  auto nav = NavigationController::initWithRootViewController(p1);
  root->presentViewControllerAnimatedCompletion(nav, false);
  auto p2 = screen("P2");
  nav->pushViewControllerAnimated(p2, false);
  take();

  bool completed = false;
  // p2 was pushed, not presented; nav was presented. The dismissal climbs from p2 to nav and
  // closes it with p1 and p2 inside, and only p2, the screen on top, logs that it disappears.
  p2->dismissViewControllerAnimatedCompletion(true, [&] { completed = true; });
  EXPECT_EQ(take(), (Log{"P2.willDisappear*", "R.willAppear*"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(root->view()->superview(), window_);
  EXPECT_EQ(nav->view()->superview(), nullptr);
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"P2.didDisappear*", "R.didAppear*"}));
  EXPECT_TRUE(completed);
  EXPECT_EQ(nav->presentingViewController(), nullptr);
}

TEST_F(ViewControllerTest, DismissedStackIsReleased) {
  auto root = screen("R");
  window_->setRootViewController(root);
  std::weak_ptr<ViewController> weakNav;
  std::weak_ptr<ViewController> weakInner;
  {
    auto inner = screen("P");
    auto nav = NavigationController::initWithRootViewController(inner);
    root->presentViewControllerAnimatedCompletion(nav, true);
    // When this block ends the test owns neither controller, so only the presentation keeps them
    // alive and the weak pointers can show whether dismissing lets them go.
    weakNav = nav;
    weakInner = inner;
  }
  advance(ViewController::kTransitionDuration);
  // The locked pointer is a temporary that dies with this statement. A named copy would keep the
  // screen alive and spoil the checks below.
  weakInner.lock()->dismissViewControllerAnimatedCompletion(true);
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(weakNav.lock(), nullptr);
  EXPECT_EQ(weakInner.lock(), nullptr);
}

TEST_F(ViewControllerTest, DismissClosesEverythingPresentedAbove) {
  auto root = screen("R");
  window_->setRootViewController(root);
  auto a = screen("A");
  auto b = screen("B");
  root->presentViewControllerAnimatedCompletion(a, false);
  a->presentViewControllerAnimatedCompletion(b, false);
  take();
  root->dismissViewControllerAnimatedCompletion(false);
  // Only the screen on top was showing, so only it disappears.
  EXPECT_EQ(take(), (Log{"B.willDisappear", "R.willAppear", "B.didDisappear", "R.didAppear"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // One subview means R's view alone: A's, covered by B, was not put back on the way down.
  EXPECT_EQ(window_->subviews().size(), 1u);
}

TEST_F(ViewControllerTest, PresentingFromChildPresentsFromOutermostContainer) {
  auto a = screen("A");
  auto tabs = TabBarController::create();
  auto nav = NavigationController::initWithRootViewController(a);
  tabs->setViewControllers({nav});
  window_->setRootViewController(tabs);
  auto p = screen("P");
  a->presentViewControllerAnimatedCompletion(p, false);
  // A sits in nav, and nav in tabs, so tabs becomes the presenter. Both A and tabs still answer
  // with P when asked what they present.
  EXPECT_EQ(p->presentingViewController(), tabs);
  EXPECT_EQ(a->presentedViewController(), p);
  EXPECT_EQ(tabs->presentedViewController(), p);
  EXPECT_EQ(window_->visibleViewController(), p);
}

TEST_F(ViewControllerTest, PresentingWhileAlreadyPresentingDoesNothing) {
  auto root = screen("R");
  window_->setRootViewController(root);
  auto first = screen("First");
  auto second = screen("Second");
  root->presentViewControllerAnimatedCompletion(first, false);
  take();
  bool completed = false;
  root->presentViewControllerAnimatedCompletion(second, false, [&] { completed = true; });
  EXPECT_EQ(root->presentedViewController(), first);
  EXPECT_EQ(second->presentingViewController(), nullptr);
  // A refused request drops its completion block too, so callers cannot count on the block for
  // work that must happen either way.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(take().empty());
}

TEST_F(ViewControllerTest, PresentingFromControllerOutsideAnyWindowDoesNothing) {
  auto loose = screen("Loose");
  auto p = screen("P");
  loose->presentViewControllerAnimatedCompletion(p, false);
  // Loose is neither a window's root nor a child of one, so there is no window to take P's view
  // and the request is dropped.
  EXPECT_EQ(loose->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, NextTransitionFinishesTheOneInFlightFirst) {
  auto root = screen("R");
  window_->setRootViewController(root);
  auto p = screen("P");
  root->presentViewControllerAnimatedCompletion(p, true);
  // Throws away the "will" half of a presentation that is still running. The dismissal has to
  // finish it first, which puts its "did" pair ahead of the new "will" pair in one log.
  take();
  p->dismissViewControllerAnimatedCompletion(true);
  EXPECT_EQ(take(), (Log{"R.didDisappear*", "P.didAppear*", "P.willDisappear*", "R.willAppear*"}));
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"P.didDisappear*", "R.didAppear*"}));
}

// A container that shows a child's view only when told to, as a paging screen adds its pages.
class PagingController : public ViewController {};

TEST_F(ViewControllerTest, ChildViewAddedToVisibleParentLaterAppearsAndDisappearsWithIt) {
  auto parent = ViewController::make<PagingController>();
  window_->setRootViewController(parent);
  auto page = screen("Page");
  // Adding the child does not load its view: Page.didLoad turns up only after the next take(),
  // when page->view() is asked for.
  parent->addChildViewController(page);
  take();
  // The log is read after both this call and didMoveToParentViewController(), so the test fixes
  // the result of the pair, not which of them starts the appearance.
  parent->view()->addSubview(page->view());
  page->didMoveToParentViewController(parent.get());
  EXPECT_EQ(take(), (Log{"Page.didLoad", "Page.willAppear", "Page.didAppear"}));

  // Once inside the parent's view, the child follows the parent.
  auto other = screen("Other");
  window_->setRootViewController(other);
  EXPECT_EQ(take(), (Log{"Other.didLoad", "Page.willDisappear", "Other.willAppear", "Page.didDisappear",
                         "Other.didAppear"}));
}

TEST_F(ViewControllerTest, ChildViewOutsideParentViewDoesNotAppear) {
  auto parent = ViewController::make<PagingController>();
  auto page = screen("Page");
  parent->addChildViewController(page);
  // Loads the view without placing it under the parent's view. Being a child with a loaded view is
  // not enough to appear.
  page->view();
  take();
  window_->setRootViewController(parent);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(page->appearance(), ViewController::Appearance::disappeared);
}

// Records whether the controller can get a shared pointer to itself in didInitialize(). Inside a
// constructor weak_from_this() is still empty, because no shared_ptr owns the object yet, so
// make() has to call the hook after creating that owner.
class InitRecordingController : public ViewController {
 public:
  void didInitialize() override { sawSelf = weak_from_this().lock() != nullptr; }
  bool sawSelf = false;
};

TEST_F(ViewControllerTest, MakeGivesTheNewControllerItselfInDidInitialize) {
  auto c = ViewController::make<InitRecordingController>();
  EXPECT_TRUE(c->sawSelf);
}

}  // namespace
}  // namespace ui::testing
