/*
 * Checks how a window treats its screens: when the root appears, what replacing it does to the old
 * root and to screens presented over it, where overlays stack, which controller counts as visible,
 * which windows the application lists, and in what order text inputs are walked. The fixture's
 * window_ is already visible, so a root set there appears at once, while a window from
 * Window::create() starts hidden. take() returns the callback log and starts a new one.
 */
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace ui::testing {
namespace {

using WindowTest = ControllerTest;

TEST_F(WindowTest, RootAppearsOnlyWhenTheWindowBecomesVisible) {
  auto hidden = Window::create();
  auto root = screen("R");
  hidden->setRootViewController(root);
  // A hidden window still loads the root's view and takes it as a subview; only the appearance
  // callbacks wait for the window to be shown.
  EXPECT_EQ(take(), (Log{"R.didLoad"}));
  EXPECT_EQ(root->view()->superview(), hidden);
  hidden->makeKeyAndVisible();
  EXPECT_EQ(take(), (Log{"R.willAppear", "R.didAppear"}));
  EXPECT_TRUE(hidden->isKeyWindow());
  EXPECT_FALSE(window_->isKeyWindow());
  hidden->setHidden(true);
  EXPECT_EQ(take(), (Log{"R.willDisappear", "R.didDisappear"}));
}

TEST_F(WindowTest, RootReplacementTellsOldAndNewInThePlatformsOrder) {
  auto old = screen("Old");
  window_->setRootViewController(old);
  take();
  auto now = screen("New");
  window_->setRootViewController(now);
  EXPECT_EQ(take(),
            (Log{"New.didLoad", "Old.willDisappear", "New.willAppear", "Old.didDisappear", "New.didAppear"}));
  EXPECT_EQ(old->view()->superview(), nullptr);
  EXPECT_EQ(now->view()->frame(), window_->bounds());
}

TEST_F(WindowTest, RootReplacementClosesWhatTheOldRootPresented) {
  auto old = screen("Old");
  window_->setRootViewController(old);
  auto presented = screen("P");
  old->presentViewControllerAnimatedCompletion(NavigationController::initWithRootViewController(presented),
                                               false);
  take();
  auto now = screen("New");
  window_->setRootViewController(now);
  // Old logs nothing, because it had already disappeared when P covered it. P is the screen that
  // leaves.
  EXPECT_EQ(take(),
            (Log{"New.didLoad", "P.willDisappear", "New.willAppear", "P.didDisappear", "New.didAppear"}));
  EXPECT_EQ(old->presentedViewController(), nullptr);
  // An ASSERT, since the next line reads element 0 and must not run on an empty list.
  ASSERT_EQ(window_->subviews().size(), 1u);
  EXPECT_EQ(window_->subviews()[0], now->view());
  EXPECT_EQ(window_->visibleViewController(), now);
}

TEST_F(WindowTest, OverlaysStayAbovePresentedScreens) {
  auto root = screen("R");
  window_->setRootViewController(root);
  auto overlay = View::create(window_->bounds());
  window_->addOverlayView(overlay);
  auto p = screen("P");
  root->presentViewControllerAnimatedCompletion(p, false);
  // Subviews run from back to front. The overlay was there before P was presented, so P's view has
  // to be inserted below it, not appended.
  EXPECT_EQ(window_->subviews().back(), overlay);
  EXPECT_EQ(window_->subviews().front(), p->view());
}

TEST_F(WindowTest, VisibleControllerFollowsPresentationsAndContainers) {
  auto tabs = TabBarController::create();
  auto a = screen("A");
  auto b = screen("B");
  tabs->setViewControllers({NavigationController::initWithRootViewController(a),
                            NavigationController::initWithRootViewController(b)});
  window_->setRootViewController(tabs);
  // The search goes down from tabs to its selected navigation controller and on to the screen on
  // top there.
  EXPECT_EQ(window_->visibleViewController(), a);
  tabs->setSelectedIndex(1);
  EXPECT_EQ(window_->visibleViewController(), b);
  auto p = screen("P");
  b->presentViewControllerAnimatedCompletion(NavigationController::initWithRootViewController(p), false);
  // A presentation covers the tabs, so it is followed first, although B is still the top screen of
  // the selected tab.
  EXPECT_EQ(window_->visibleViewController(), p);
}

TEST_F(WindowTest, ApplicationListsWindowsByLevelAndKeepsVisibleOnes) {
  // Declared outside the block to show whether anything still owns the window once the local
  // pointers are gone.
  std::weak_ptr<Window> weakAlertLevel;
  {
    auto top = Window::create();
    top->setWindowLevel(Window::kLevelAlert);
    top->setHidden(false);
    weakAlertLevel = top;
    auto hidden = Window::create();
    auto windows = Application::shared().windows();
    // Hidden windows are listed while they exist. The order is by level, lowest first: top was
    // made before hidden but comes last because of kLevelAlert.
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0], window_);
    EXPECT_EQ(windows[1], hidden);
    EXPECT_EQ(windows[2], top);
  }
  // A visible window lives on without other owners; a hidden one does not.
  EXPECT_NE(weakAlertLevel.lock(), nullptr);
  EXPECT_EQ(Application::shared().windows().size(), 2u);
  // The alert-level window is higher, yet window_ is the one chosen for overlays.
  EXPECT_EQ(Application::shared().overlayWindow(), window_);
}

// Tab walks the inputs of the screen being edited as a person reads them: rows from the top, left to right.
TEST_F(WindowTest, TheTextInputsOfAScreenAreInReadingOrderWithoutHiddenOnesOrOtherScreens) {
  auto root = screen("Form");
  window_->setRootViewController(root);
  auto add = [&](const std::shared_ptr<View>& parent, Rect frame, const char* name) {
    auto field = TextField::create(frame);
    field->setPlaceholder(name);
    parent->addSubview(field);
    return field;
  };
  auto view = root->view();
  // box moves its contents down by 100, so the field placed in it at y 100 lies at 200 on the
  // screen, below the row at 92 to 132. Sorting on raw frames would mix it into that row.
  auto box = View::create(Rect(0, 100, 320, 200));
  view->addSubview(box);
  // Added out of order; the right one of a row is a little higher and taller than the left one.
  add(box, Rect(10, 100, 140, 30), "bottom");
  // This field spans y 92 to 132 and "left" spans 100 to 130. They count as one row, so x decides
  // and "left" comes first although its top edge is lower.
  add(view, Rect(170, 92, 140, 40), "right");
  add(view, Rect(10, 100, 140, 30), "left");
  add(view, Rect(10, 20, 300, 30), "top");
  add(view, Rect(10, 60, 300, 30), "hidden")->setHidden(true);
  add(view, Rect(10, 150, 300, 30), "disabled")->setEnabled(false);
  auto note = TextView::create(Rect(10, 400, 300, 60));
  view->addSubview(note);
  auto overlay = View::create(window_->bounds());
  window_->addOverlayView(overlay);
  // At y 10 this field lies highest of all, but it belongs to the overlay and not to the form's
  // screen, so it is left out.
  add(overlay, Rect(10, 10, 300, 30), "overlay");

  std::vector<std::string> order;
  for (const auto& input : Window::textInputsInReadingOrder(*note)) {
    // The list mixes field kinds; the cast gives null for a TextView, and note is the one TextView
    // here.
    auto field = std::dynamic_pointer_cast<TextField>(input);
    order.push_back(field ? field->placeholder() : "note");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"top", "left", "right", "bottom", "note"}));
  EXPECT_EQ(window_->overlayViews(), (std::vector<std::shared_ptr<View>>{overlay}));
}

}  // namespace
}  // namespace ui::testing
