/*
 * Keeps a screen's view, its place in the container and presentation chains and its appearance
 * state, and queues the timed ends of animated changes. Presenting and dismissing first finish
 * whatever is queued, then change links and views at once, and leave the did-calls and completion
 * to a closure given to `Transitions::run`. Appearance goes through a begin and an end step, each
 * passed on to the shown children. Ownership runs downwards: parents hold children and presenters
 * hold what they present strongly, while the links back are weak, so no cycle forms.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>
#include <deque>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewControllerInternal.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ScrollView.h"

namespace ui {

namespace detail {
namespace {

// An animated change waiting for its end. `finish` owns what it captured, so the controllers in it
// live until it has run or the entry is dropped.
struct Pending {
  unsigned long id;
  std::function<void()> finish;
  base::Timer timer;
  bool onScreen = true;
};

// Entries stand in the order they were started, because `run` appends, so the front one is the
// oldest.
std::deque<Pending>& pending() {
  static std::deque<Pending> transitions;
  return transitions;
}

unsigned long nextId = 0;

// Reached from the timer and from `flush`. Looking the entry up by id makes a second call for the
// same transition do nothing.
void finishById(unsigned long id) {
  auto& all = pending();
  auto it = std::find_if(all.begin(), all.end(), [id](const Pending& p) { return p.id == id; });
  if (it == all.end()) return;
  // The closure is moved out and its entry erased before the call, since a finish may start
  // another transition. That would change the deque under `it`, and an entry still at the front
  // would be picked again by `flush`.
  auto finish = std::move(it->finish);
  it->timer.invalidate();
  all.erase(it);
  finish();
}

}  // namespace

// Without animation `finish` runs before this returns, so did-calls and completions are then
// synchronous for the caller.
void Transitions::run(bool animated, double duration, std::function<void()> finish, bool onScreen) {
  if (onScreen) View::markScreenDamaged();
  if (!animated) {
    finish();
    return;
  }
  const unsigned long id = ++nextId;
  Pending entry{id, std::move(finish), {}, onScreen};
  // The timer captures only the id, because `entry` is about to be moved into the deque and a
  // pointer to it would dangle.
  entry.timer = base::RunLoop::main().schedule(duration, false, [id] { finishById(id); });
  pending().push_back(std::move(entry));
}

void Transitions::flush() {
  // A finish may start another animated transition; it is finished too, in turn.
  while (!pending().empty()) finishById(pending().front().id);
}

// Dropped closures never run, so their did-calls and completions are not made. `nextId` keeps
// counting, so an old id cannot match a later entry.
void Transitions::reset() {
  pending().clear();
}

bool Transitions::inFlight() {
  // A transition whose timer went with a reset of the run loop never ends; it holds nothing back.
  return std::any_of(pending().begin(), pending().end(),
                     [](const Pending& p) { return p.onScreen && p.timer.isValid(); });
}

}  // namespace detail

using detail::Transitions;

// Goes through `make`, so `didInitialize` runs once a shared_ptr owns the object;
// `shared_from_this` does not work inside a constructor.
std::shared_ptr<ViewController> ViewController::create() {
  return make<ViewController>();
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  for (auto& child : children_) child->parent_.reset();
}

// Returns null when called from within `loadView` before a view is set, because `loadingView_`
// stops a nested load.
std::shared_ptr<View> ViewController::view() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  // The old view is released only if it still names this controller; one that another controller
  // has taken over keeps its new owner.
  if (view_ && view_->owningResponder().get() == this) view_->setOwningResponder({});
  view_ = std::move(view);
  if (view_) view_->setOwningResponder(weak_from_this());
}

void ViewController::loadViewIfNeeded() {
  if (view_ || loadingView_) return;
  // The load may hand the controller to others who release the last owner.
  auto protector = shared_from_this();
  loadingView_ = true;
  loadView();
  // Covers a `loadView` override that set no view, so `viewDidLoad` has one to work with.
  if (!view_) setView(View::create(Screen::main().bounds()));
  // Cleared before `viewDidLoad`; from here `view_` itself prevents a second load when that hook
  // calls `view()`.
  loadingView_ = false;
  viewDidLoad();
}

void ViewController::loadView() {
  auto view = View::create(Screen::main().bounds());
  view->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  setView(view);
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  navigationItem()->setTitle(title);
  tabBarItem()->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->setTitle(title_);
  }
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = std::move(item);
  // Only a direct parent is told; a tab bar controller further up the chain is not.
  if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent_.lock())) tabs->tabBarItemsChanged();
}

void ViewController::setEdgesForExtendedLayout(unsigned edges) {
  edgesForExtendedLayout_ = edges;
  if (auto parent = parent_.lock()) parent->layoutChildViews();
}

// Sets the upward link alone. The caller keeps the parent's `children_` in step.
void ViewController::setParent(ViewController* parent) {
  if (parent) {
    parent_ = parent->weak_from_this();
  } else {
    parent_.reset();
  }
}

// Null, the controller itself and a child already here are ignored. A child with another parent
// leaves it first, so it hears `didMoveToParentViewController(nullptr)` before
// `willMoveToParentViewController(this)`.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  auto protector = child;
  if (child->parent_.lock()) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->setParent(this);
  children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last strong reference, and the hook below still runs on this
  // object.
  auto protector = shared_from_this();
  std::erase(parent->children_, protector);
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

// The search starts at the parent, so a navigation controller nested in another finds the outer
// one, not itself.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
  }
  return nullptr;
}

// Follows parent links only, never `presenting_`, so the climb from a page in a presented stack
// ends at that stack's own container.
std::shared_ptr<ViewController> ViewController::outermostController() {
  auto controller = shared_from_this();
  while (auto parent = controller->parent_.lock()) controller = parent;
  return controller;
}

// Asks the outermost controller, so a page and its container give the same answer.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  auto self = const_cast<ViewController*>(this)->shared_from_this();
  return self->outermostController()->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  auto self = const_cast<ViewController*>(this)->shared_from_this();
  return self->outermostController()->presenting_.lock();
}

// Lists what lies above this controller, nearest first: if A presents B and B presents C, A's
// chain is {B, C}. It reads this object's own `presented_`, so it must be called on the presenter,
// not on one of its children.
std::vector<std::shared_ptr<ViewController>> ViewController::presentedChain() {
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto p = presented_; p; p = p->presented_) chain.push_back(p);
  return chain;
}

void ViewController::presentViewControllerAnimatedCompletion(
    const std::shared_ptr<ViewController>& controller, bool animated, Completion completion) {
  // A dismissal clears its controllers' links only when it finishes, so without this a screen just
  // dismissed with animation would still count as placed and be refused below. The refusals return
  // without calling `completion`.
  Transitions::flush();
  if (!controller || controller->parent_.lock() || controller->presenting_.lock() || controller->presented_) {
    base::logWarning("ui: attempt to present a controller that already has a place");
    return;
  }
  auto presenter = outermostController();
  if (controller == presenter) return;
  if (presenter->presented_) {
    base::logWarning("ui: attempt to present on a controller which is already presenting");
    return;
  }
  auto presenterView = presenter->viewIfLoaded();
  auto window = presenterView ? presenterView->window() : nullptr;
  if (!window) {
    base::logWarning("ui: attempt to present on a controller whose view is not in the window hierarchy");
    return;
  }
  auto protector = shared_from_this();
  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  controller->beingPresented_ = true;
  // Read before the begin calls change it, and captured by the closure too, so each begin made
  // here gets its end.
  const bool visible = presenter->isVisibleState();
  // As on the platform, the new screen's view loads before anyone hears of the change.
  controller->loadViewsForAppearance();
  if (visible) {
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  auto view = controller->view();
  view->setFrame(window->bounds());
  view->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  window->insertControllerView(view);
  // The presented screen covers the presenter entirely, so the presenter's view leaves the window.
  if (presenterView->superview().get() == window.get()) {
    presenter->viewLeftWindowForPresentation_ = true;
    presenterView->removeFromSuperview();
  }
  view->layoutIfNeeded();
  // The closure holds both controllers strongly until the did-calls are done. `beingPresented_` is
  // cleared after them, so `viewDidAppear` still sees it set.
  Transitions::run(animated, kTransitionDuration, [presenter, controller, visible, completion] {
    if (visible) {
      presenter->endAppearanceTransition();
      controller->endAppearanceTransition();
    }
    controller->beingPresented_ = false;
    if (completion) completion();
  });
}

// Example: Root presents Nav. A call from Root finds Root as presenter through `presented_`; a
// call from a page in Nav finds Nav presenting nothing and takes Root through `presenting_`. If
// Nav itself presents X, the same page closes only X. With nothing to dismiss, `completion` is not
// called.
void ViewController::dismissViewControllerAnimatedCompletion(bool animated, Completion completion) {
  Transitions::flush();
  auto outermost = outermostController();
  std::shared_ptr<ViewController> presenter;
  if (outermost->presented_) {
    presenter = outermost;
  } else {
    presenter = outermost->presenting_.lock();
  }
  if (!presenter) return;
  auto chain = presenter->presentedChain();
  if (chain.empty()) return;
  auto top = chain.back();
  auto protector = shared_from_this();
  const bool visible = top->isVisibleState();
  for (auto& c : chain) c->beingDismissed_ = true;
  // Drops the presenter's strong link; `chain` keeps the dismissed controllers alive from here on.
  // Their own links stay until the finish.
  presenter->presented_.reset();
  if (visible) {
    // Only the top of the chain was showing, so the screens between it and the presenter hear no
    // appearance calls.
    top->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
  }
  auto topView = top->viewIfLoaded();
  auto window = topView ? topView->window() : nullptr;
  if (window && presenter->viewLeftWindowForPresentation_) {
    auto presenterView = presenter->view();
    // Placed relative to `topView`, so this has to come before the loop that takes the chain's
    // views out.
    window->insertSubviewBelowSubview(presenterView, topView);
    presenterView->setFrame(window->bounds());
    presenterView->layoutIfNeeded();
  }
  presenter->viewLeftWindowForPresentation_ = false;
  for (auto& c : chain) {
    if (auto v = c->viewIfLoaded()) v->removeFromSuperview();
  }
  finishDismissal(presenter, chain, visible, animated, std::move(completion));
}

// `chain` must not be empty, as its last entry is the screen that was showing. `wasVisible` also
// serves as `onScreen`, so a dismissal that was not showing does not hold back touches.
void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presenter,
                                     const std::vector<std::shared_ptr<ViewController>>& chain,
                                     bool wasVisible, bool animated, Completion completion) {
  Transitions::run(
      animated, kTransitionDuration,
      [presenter, chain, wasVisible, completion] {
        if (wasVisible) {
          chain.back()->endAppearanceTransition();
          presenter->endAppearanceTransition();
        }
        // Done after the did-calls, so `viewDidDisappear` can still ask who presented it and
        // whether it is being dismissed.
        for (auto& c : chain) {
          c->presenting_.reset();
          c->presented_.reset();
          c->beingDismissed_ = false;
        }
        if (completion) completion();
      },
      wasVisible);
}

// A change may turn round midway: beginning to appear while disappearing goes straight to
// `appearing`, and the did-disappear is not called. The state is set before the hook, so the hook
// already sees the new one.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  auto protector = shared_from_this();
  if (isAppearing) {
    if (isVisibleState()) return;
    loadViewIfNeeded();
    appearance_ = Appearance::appearing;
    appearanceAnimated_ = animated;
    // Comes before the children are collected below, since by default they are found by their
    // views being in place.
    prepareChildViewsForAppearance();
    viewWillAppear(animated);
  } else {
    if (!isVisibleState()) return;
    appearance_ = Appearance::disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  for (auto& child : childViewControllersForAppearance())
    child->beginAppearanceTransition(isAppearing, animated);
}

// Completes whichever begin came last: `appearing` becomes `appeared`, `disappearing` becomes
// `disappeared`. Without an open begin it returns before reaching the children.
void ViewController::endAppearanceTransition() {
  auto protector = shared_from_this();
  if (appearance_ == Appearance::appearing) {
    appearance_ = Appearance::appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::disappearing) {
    appearance_ = Appearance::disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  for (auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (!view_) return shown;
  for (auto& child : children_) {
    // Uses `viewIfLoaded`, so asking which children are shown never loads a view.
    auto v = child->viewIfLoaded();
    if (v && v->isDescendantOfView(view_.get())) shown.push_back(child);
  }
  return shown;
}

// Adds only the difference from the last adjustment, which keeps insets set by others. With an own
// top inset of 10 and nothing adjusted yet, a covered top of 64 gives 74; a later 44 gives 74 + 44
// - 64 = 54, which is 10 + 44.
void ViewController::adjustScrollViewInsets(double coveredTop, double coveredBottom) {
  if (!automaticallyAdjustsScrollViewInsets_ || !view_) return;
  auto scroll = std::dynamic_pointer_cast<ScrollView>(view_);
  if (!scroll && !view_->subviews().empty())
    scroll = std::dynamic_pointer_cast<ScrollView>(view_->subviews().front());
  if (!scroll) return;
  if (adjustedInsets_.top == coveredTop && adjustedInsets_.bottom == coveredBottom) return;
  EdgeInsets inset = scroll->contentInset();
  // Must be read before the inset changes. In the example an offset of -10 counts as resting at
  // the top and becomes -74; content scrolled elsewhere is not moved.
  const bool atTop = scroll->contentOffset().y == -inset.top;
  inset.top += coveredTop - adjustedInsets_.top;
  inset.bottom += coveredBottom - adjustedInsets_.bottom;
  adjustedInsets_.top = coveredTop;
  adjustedInsets_.bottom = coveredBottom;
  scroll->setContentInset(inset);
  scroll->setScrollIndicatorInsets(inset);
  // Content that rested at its top still starts right below the bar.
  if (atTop) scroll->setContentOffset(Point{scroll->contentOffset().x, -inset.top});
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) return view_->superview();
  return nullptr;
}

// Covers a child's view being added or removed while the parent is fully shown. During the
// parent's own transition the parent passes the calls on itself. `owningViewDidMoveToWindow` makes
// the matching end call.
void ViewController::owningViewWillMoveToWindow(Window* newWindow) {
  auto parent = parent_.lock();
  if (!parent || !parent->forwardsAppearanceWhenChildViewMoves()) return;
  if (parent->appearance_ != Appearance::appeared) return;
  if (newWindow && !isVisibleState()) {
    beginAppearanceTransition(true, false);
  } else if (!newWindow && isVisibleState()) {
    beginAppearanceTransition(false, false);
  }
}

void ViewController::owningViewDidMoveToWindow() {
  auto parent = parent_.lock();
  if (!parent || !parent->forwardsAppearanceWhenChildViewMoves()) return;
  if (parent->appearance_ != Appearance::appeared) return;
  // The end is made only if the view landed where the begin expected: in a window when appearing,
  // out of one when disappearing.
  const bool inWindow = view_ && view_->window() != nullptr;
  if ((appearance_ == Appearance::appearing && inWindow) ||
      (appearance_ == Appearance::disappearing && !inWindow)) {
    endAppearanceTransition();
  }
}

void ViewController::swapShownChildView(const std::shared_ptr<ViewController>& previous,
                                        const std::shared_ptr<ViewController>& shown,
                                        const std::shared_ptr<View>& bar) {
  auto container = viewIfLoaded();
  if (!container) return;
  if (previous && previous != shown) {
    if (auto pv = previous->viewIfLoaded(); pv && pv->superview() == container) pv->removeFromSuperview();
  }
  // A container already in a window counts as showing even before its appearance begins; otherwise
  // the child's view stays unloaded.
  const bool showing = isVisibleState() || container->window() != nullptr;
  if (shown && showing) {
    auto sv = shown->view();
    if (sv->superview() != container) container->insertSubviewBelowSubview(sv, bar);
  }
}

}  // namespace ui
