/*
 * Keeps a stack of screens, shows the view of the last one in a container, and keeps the
 * navigation bar's items in step with the stack. Push, pop and wholesale replacement share one
 * course: flush earlier transitions, change the stack, send the will-calls, swap views through
 * showTop(), let the tab bar update, and leave the did-calls to a completion handed to
 * Transitions::run(). The stack is thus already new while the outgoing screen may still be a
 * child. Without a loaded view the stack and bar items still change, and loadView() shows the
 * result later.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewControllerInternal.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace ui {

using detail::Transitions;

std::shared_ptr<NavigationController> NavigationController::create() {
  return make<NavigationController>();
}

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    std::shared_ptr<ViewController> root) {
  // The push uses shared_from_this(), so it can happen only once make() has given the object an
  // owner, not in the constructor. A null root leaves the stack empty.
  auto nav = make<NavigationController>();
  if (root) nav->pushViewControllerAnimated(root, false);
  return nav;
}

NavigationController::NavigationController() : navigationBar_(NavigationBar::create()) {}

void NavigationController::loadView() {
  auto container = std::make_shared<detail::ContainerView>(Screen::main().bounds());
  container->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  // The controller holds the container and the container holds the handler, so a strong pointer
  // here would be a cycle that keeps both alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  container->setLayoutHandler([weak] {
    if (auto self = weak.lock()) self->layoutChildViews();
  });
  setView(container);
  container->addSubview(navigationBar_);
  // Screens pushed before the view existed are put in place here. This needs setView() first, as
  // showTop() stops after the bar items when no view is loaded.
  showTop(nullptr);
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
  if (!hasTabBarItemOfItsOwn() && !stack_.empty()) return stack_.front()->tabBarItem();
  return ViewController::tabBarItem();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childViewControllersForAppearance() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

bool NavigationController::hidesBottomBar() const {
  // The whole stack counts, not just the top: in A, B, C with B hiding the tab bar, it stays
  // hidden while C is on top and until B is popped.
  return std::any_of(stack_.begin(), stack_.end(),
                     [](const std::shared_ptr<ViewController>& c) { return c->hidesBottomBarWhenPushed(); });
}

void NavigationController::updateBarItems() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : stack_) items.push_back(c->navigationItem());
  // The bar belongs to this controller, so its back action holds only a weak pointer; once the
  // controller is gone, the action does nothing.
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationBar_->setBackAction([weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
      self->popViewControllerAnimated(true);
  });
  navigationBar_->setItems(std::move(items));
}

void NavigationController::showTop(const std::shared_ptr<ViewController>& previous) {
  updateBarItems();
  if (!viewIfLoaded()) return;
  // The swap comes before the layout, as layoutChildViews() skips a top view that is not yet in
  // the container.
  swapShownChildView(previous, topViewController(), navigationBar_);
  layoutChildViews();
}

void NavigationController::layoutChildViews() {
  auto container = viewIfLoaded();
  if (!container) return;
  const double w = container->bounds().width();
  const double h = container->bounds().height();
  // The bar sits under the status bar only when this screen starts at the top of the window.
  double statusHeight = Application::shared().statusBarHeight();
  if (auto window = container->window()) {
    if (container->convertPointToView(Point{0, 0}, window.get()).y > 0) statusHeight = 0;
  }
  navigationBar_->setHidden(navigationBarHidden_);
  navigationBar_->setFrame(Rect(0, statusHeight, w, NavigationBar::kHeight));
  container->bringSubviewToFront(navigationBar_);
  navigationBar_->layoutSubviews();

  auto top = topViewController();
  if (!top) return;
  auto tv = top->viewIfLoaded();
  if (!tv || tv->superview() != container) return;
  const unsigned edges = top->edgesForExtendedLayout();
  const double barBottom = statusHeight + NavigationBar::kHeight;
  // With a status height of 20 and a bar height of 44, barBottom is 64. The screen starts at 64
  // below an opaque bar, or when it does not extend under the top edge. It starts at 0 when the
  // bar is hidden, or translucent with the top edge extended.
  const double y =
      navigationBarHidden_ || (navigationBar_->isTranslucent() && (edges & RectEdge::top)) ? 0 : barBottom;
  double bottom = 0;
  if (auto tabs = tabBarController()) {
    auto bar = tabs->tabBar();
    // An opaque tab bar takes no space off here, because TabBarController::layoutChildViews()
    // already makes its child shorter by that height. A visible translucent one overlaps the
    // child, so a screen that does not extend to the bottom must end above it.
    if (!bar->isHidden() && bar->isTranslucent() && !(edges & RectEdge::bottom)) bottom = TabBar::kHeight;
  }
  tv->setFrame(Rect(0, y, w, std::max(0.0, h - y - bottom)));
  double coveredBottom = 0;
  if (auto tabs = tabBarController()) {
    auto bar = tabs->tabBar();
    if (!bar->isHidden() && bar->isTranslucent() && (edges & RectEdge::bottom))
      coveredBottom = TabBar::kHeight;
  }
  // What the bars cover is passed on as insets instead of lost height. The top inset is barBottom
  // only when the view runs beneath a shown bar, so frame and inset do not both make room for the
  // same bar.
  top->adjustScrollViewInsets(y == 0 && !navigationBarHidden_ ? barBottom : 0, coveredBottom);
  tv->layoutIfNeeded();
}

void NavigationController::afterStackChange() {
  // Runs after showTop() because the tab bar's hidden state depends on the new stack. Updating it
  // lays the selected tab out again, so the top screen is then sized by the new state.
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

void NavigationController::pushViewControllerAnimated(const std::shared_ptr<ViewController>& controller,
                                                      bool animated) {
  // Flushing first lets a pending pop cut its parent link, so a screen popped a moment ago passes
  // the parent check below and can be pushed again.
  Transitions::flush();
  if (!controller || controller.get() == this ||
      std::find(stack_.begin(), stack_.end(), controller) != stack_.end() ||
      controller->parentViewController() || controller->presentingViewController()) {
    base::logWarning("ui: pushing a controller that is already in a stack or presented is not supported");
    return;
  }
  // Delegate and appearance callbacks may release the last outside reference, so the controller
  // holds itself until the end.
  auto protector = shared_from_this();
  auto old = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  controller->movingToParent_ = true;
  // Sampled once and captured by the completion, so the begin calls are matched by end calls even
  // if the controller's own visibility changes in between.
  const bool visible = isViewLoaded() && isVisibleState();
  if (visible) controller->loadViewsForAppearance();
  if (auto d = delegate())
    d->navigationControllerWillShowViewControllerAnimated(*this, *controller, animated);
  if (visible) {
    if (old) old->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  showTop(old);
  afterStackChange();
  auto self = std::static_pointer_cast<NavigationController>(protector);
  Transitions::run(
      animated, kTransitionDuration,
      [self, old, controller, visible, animated] {
        if (visible) {
          if (old) old->endAppearanceTransition();
          controller->endAppearanceTransition();
        }
        // Cleared only after the end calls, so the flag is still set while the screen hears that
        // it has appeared.
        controller->movingToParent_ = false;
        controller->didMoveToParentViewController(self.get());
        if (auto d = self->delegate())
          d->navigationControllerDidShowViewControllerAnimated(*self, *controller, animated);
      },
      visible);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // One less than the size keeps everything but the top. With one screen that is 0, which popTo()
  // refuses; with an empty stack it wraps to the largest size_t, and popTo() returns empty because
  // the size is not above it.
  auto popped = popTo(stack_.size() - 1, animated);
  return popped.empty() ? nullptr : popped.front();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
  return popTo(1, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end()) return {};
  // Position plus one is the count to keep: in A, B, C, popping to B gives 1 + 1 = 2. For the top
  // screen the count equals the size and nothing is popped.
  return popTo(static_cast<std::size_t>(it - stack_.begin()) + 1, animated);
}

// Keeps the first `keep` screens and returns the rest, lowest first. For A, B, C, D with `keep` 2,
// `old` is D, `now` is B and the result is C, D. C leaves in the loop below, while D stays a child
// until the completion runs.
std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(std::size_t keep, bool animated) {
  Transitions::flush();
  if (keep == 0 || stack_.size() <= keep) return {};
  auto protector = shared_from_this();
  auto self = std::static_pointer_cast<NavigationController>(protector);
  std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + static_cast<long>(keep), stack_.end());
  auto old = stack_.back();
  stack_.resize(keep);
  auto now = stack_.back();
  const bool visible = isViewLoaded() && isVisibleState();
  for (auto& p : popped) p->willMoveToParentViewController(nullptr);
  old->movingFromParent_ = true;
  if (auto d = delegate()) d->navigationControllerWillShowViewControllerAnimated(*this, *now, animated);
  if (visible) {
    old->beginAppearanceTransition(false, animated);
    now->beginAppearanceTransition(true, animated);
  }
  // Screens between the new top and the old one were not showing; they leave at once.
  for (auto& p : popped) {
    if (p == old) continue;
    if (auto pv = p->viewIfLoaded(); pv && pv->superview() == viewIfLoaded()) pv->removeFromSuperview();
    std::erase(children_, p);
    p->parent_.reset();
    p->didMoveToParentViewController(nullptr);
  }
  showTop(old);
  afterStackChange();
  Transitions::run(
      animated, kTransitionDuration,
      [self, old, now, visible, animated] {
        // The popped screen no longer has a navigation controller when it hears viewDidDisappear.
        std::erase(self->children_, old);
        old->parent_.reset();
        if (visible) {
          old->endAppearanceTransition();
          now->endAppearanceTransition();
        }
        // Still set during the end calls above, and cleared before the screen hears that it has no
        // parent.
        old->movingFromParent_ = false;
        old->didMoveToParentViewController(nullptr);
        if (auto d = self->delegate())
          d->navigationControllerDidShowViewControllerAnimated(*self, *now, animated);
      },
      visible);
  return popped;
}

void NavigationController::setViewControllersAnimated(
    std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  Transitions::flush();
  // Nulls, repeats and this controller itself are dropped, and first positions are kept: A, null,
  // B, A becomes A, B.
  std::vector<std::shared_ptr<ViewController>> wanted;
  for (auto& c : controllers) {
    if (c && c.get() != this && std::find(wanted.begin(), wanted.end(), c) == wanted.end())
      wanted.push_back(c);
  }
  auto protector = shared_from_this();
  auto self = std::static_pointer_cast<NavigationController>(protector);
  auto old = topViewController();
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& c : wanted) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) {
      // Unlike a push, which refuses a screen that has a parent, this takes it away from its
      // former parent first.
      if (c->parentViewController()) c->removeFromParentViewController();
      addChildViewController(c);
      added.push_back(c);
    }
  }
  std::vector<std::shared_ptr<ViewController>> removed;
  // Compared with the old stack, so this must come before stack_ is replaced.
  for (auto& c : stack_) {
    if (std::find(wanted.begin(), wanted.end(), c) == wanted.end()) removed.push_back(c);
  }
  stack_ = wanted;
  auto now = topViewController();
  // When the top screen stays the same, only screens beneath it change, so no appearance calls are
  // sent.
  const bool visible = isViewLoaded() && isVisibleState() && old != now;
  if (visible && now) now->loadViewsForAppearance();
  if (visible) {
    if (old) old->beginAppearanceTransition(false, animated);
    if (now) now->beginAppearanceTransition(true, animated);
  }
  for (auto& r : removed) {
    r->willMoveToParentViewController(nullptr);
    if (r == old) continue;
    if (auto rv = r->viewIfLoaded(); rv && rv->superview() == viewIfLoaded()) rv->removeFromSuperview();
    std::erase(children_, r);
    r->parent_.reset();
    r->didMoveToParentViewController(nullptr);
  }
  // The old top may live on lower down: going from A, B to A, B, C leaves B a child, while going
  // to A, C removes it, and its parent link is then cut in the completion.
  const bool oldRemoved = old && std::find(removed.begin(), removed.end(), old) != removed.end();
  showTop(old);
  afterStackChange();
  Transitions::run(
      animated, kTransitionDuration,
      [self, old, now, visible, oldRemoved, added] {
        if (oldRemoved) {
          std::erase(self->children_, old);
          old->parent_.reset();
        }
        if (visible) {
          if (old) old->endAppearanceTransition();
          if (now) now->endAppearanceTransition();
        }
        if (oldRemoved) old->didMoveToParentViewController(nullptr);
        for (auto& a : added) a->didMoveToParentViewController(self.get());
      },
      visible);
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated) {
  (void)animated;
  // The change is immediate even when animation is asked for. The flag is kept because
  // layoutChildViews() sets the bar's hidden state from it at each layout, and does nothing before
  // the view loads.
  navigationBarHidden_ = hidden;
  navigationBar_->setHidden(hidden);
  layoutChildViews();
}

}  // namespace ui
