/*
 * Shows a root controller's view with presented screens and overlay views above it, and makes the
 * appearance calls when the root changes or the window is shown or hidden. Those calls go to the
 * top of the presented chain, since that is the screen in view. Controller views are inserted
 * beneath the overlays, which are tracked by weak references. A shared alert window is made on
 * demand and hidden when its last overlay is removed through `removeOverlayView`.
 */
#include "platform/ui/controllers/Window.h"

#include <algorithm>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/ViewControllerInternal.h"
#include "platform/ui/focus/Accessibility.h"

namespace ui {

namespace {

// If A presents B and B presents C, the result is C; a controller presenting nothing is returned
// as it is, and null stays null.
std::shared_ptr<ViewController> topOfPresentedChain(std::shared_ptr<ViewController> controller) {
  while (controller && controller->presentedViewController())
    controller = controller->presentedViewController();
  return controller;
}

}  // namespace

std::shared_ptr<Window> Window::create(Rect frame) {
  auto window = std::make_shared<Window>(frame);
  // Registration needs an owning shared_ptr, so it happens here and not in the constructor.
  Application::shared().registerWindow(window);
  return window;
}

Window::Window(Rect frame) : View(frame) {
  // A window starts hidden. The base method is called directly because `Window::setHidden` uses
  // `shared_from_this`, which fails during construction.
  View::setHidden(true);
}

Window::~Window() = default;

std::shared_ptr<Window> Window::selfAsWindow() const {
  return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(shared_from_this()));
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  // A new root shows a new screen.
  markScreenDamaged();
  // Ends any presentation or dismissal in flight, so that the chain read below is settled.
  detail::Transitions::flush();
  auto protector = shared_from_this();
  auto old = root_;
  auto oldTop = topOfPresentedChain(old);
  const bool visible = !isHidden();
  // Loads the new views before the old screen hears that it is leaving.
  if (controller) controller->loadViewsForAppearance();
  if (visible && oldTop) oldTop->beginAppearanceTransition(false, false);
  // Switched between the two will-calls: the old screen's hook still finds the old root, the new
  // screen's hook the new one.
  root_ = controller;
  if (visible && controller) controller->beginAppearanceTransition(true, false);

  if (old) {
    // The old frame ends here: its presented screens close with it rather than stay over the new root.
    auto chain = old->presentedChain();
    // `chain` holds these controllers, so clearing the links cannot destroy one in the middle of
    // the loop or before `oldTop` gets its did-call.
    for (auto& c : chain) {
      if (auto v = c->viewIfLoaded()) v->removeFromSuperview();
      c->presenting_.reset();
      c->presented_.reset();
    }
    old->presented_.reset();
    old->viewLeftWindowForPresentation_ = false;
    // The view may already be out of the window, as when the old root was presenting, so its
    // superview is checked.
    if (auto v = old->viewIfLoaded(); v && v->superview().get() == this) v->removeFromSuperview();
  }
  if (controller) {
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    // Index 0 puts the root beneath the overlays already in the window.
    insertSubviewAtIndex(view, 0);
    view->layoutIfNeeded();
  }
  if (visible) {
    if (oldTop) oldTop->endAppearanceTransition();
    if (controller) controller->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
}

void Window::makeKeyWindow() {
  // A window joining the screen's (or moving to the front of its level) changes what lies over what.
  markScreenDamaged();
  Application::shared().registerWindow(sharedFromThisAs<Window>());
  Application::shared().setKeyWindow(sharedFromThisAs<Window>());
}

bool Window::isKeyWindow() const {
  return Application::shared().keyWindow().get() == this;
}

// Will-calls come before the visibility changes, did-calls after it and after layout. `top` is
// taken once, so begin and end reach the same controller even if a hook presents another.
void Window::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  auto protector = shared_from_this();
  auto top = topOfPresentedChain(root_);
  if (hidden && top) top->beginAppearanceTransition(false, false);
  if (!hidden && top) top->beginAppearanceTransition(true, false);
  View::setHidden(hidden);
  Application::shared().windowVisibilityChanged(std::static_pointer_cast<Window>(protector));
  if (top) {
    layoutIfNeeded();
    top->endAppearanceTransition();
  }
}

// Goes from the top presented screen down through containers: tab bar controller, its selected
// navigation controller, then that one's top page. A container with no child is itself the answer.
std::shared_ptr<ViewController> Window::visibleViewController() const {
  auto controller = topOfPresentedChain(root_);
  while (controller) {
    std::shared_ptr<ViewController> inner;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) {
      inner = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
      inner = tabs->selectedViewController();
    }
    if (!inner) break;
    controller = inner;
  }
  return controller;
}

bool Window::isOverlay(const View* view) const {
  return std::any_of(overlays_.begin(), overlays_.end(),
                     [view](const std::weak_ptr<View>& o) { return o.lock().get() == view; });
}

void Window::insertControllerView(const std::shared_ptr<View>& view) {
  // Overlays that died or were taken out without `removeOverlayView` are forgotten first, so a
  // stale entry cannot mark a view as an overlay.
  std::erase_if(overlays_, [this](const std::weak_ptr<View>& o) {
    auto v = o.lock();
    return !v || v->superview().get() != this;
  });
  const auto& subs = subviews();
  auto firstOverlay = std::find_if(subs.begin(), subs.end(),
                                   [this](const std::shared_ptr<View>& v) { return isOverlay(v.get()); });
  // With subviews {root, alert} the index is 1, giving {root, new, alert}. With no overlay
  // `find_if` returns the end, and the view goes last.
  insertSubviewAtIndex(view, static_cast<std::size_t>(firstOverlay - subs.begin()));
}

void Window::addOverlayView(const std::shared_ptr<View>& view) {
  // Adding the same view again keeps a single entry.
  if (!isOverlay(view.get())) overlays_.push_back(view);
  addSubview(view);
}

void Window::removeOverlayView(const std::shared_ptr<View>& view) {
  if (!view || view->superview().get() != this) return;
  auto protector = shared_from_this();
  view->removeFromSuperview();
  std::erase_if(overlays_, [&view](const std::weak_ptr<View>& o) {
    auto v = o.lock();
    return !v || v == view;
  });
  // An empty alert window is hidden so that it no longer covers the screen; `alertWindow` then
  // makes a new one next time.
  if (this == currentAlertWindow().lock().get() && overlayViews().empty()) setHidden(true);
}

// Held weakly, so this static does not keep the window alive. The reference lets `alertWindow`
// replace it.
std::weak_ptr<Window>& Window::currentAlertWindow() {
  static std::weak_ptr<Window> window;
  return window;
}

std::shared_ptr<Window> Window::alertWindow() {
  auto window = currentAlertWindow().lock();
  // A hidden one is on its way out; the screen may also have changed size since it was made.
  if (!window || window->isHidden()) {
    window = Window::create(Screen::main().bounds());
    window->setBackgroundColor(Color::clearColor());
    window->setOpaque(false);
    window->setWindowLevel(kLevelAlert);
    currentAlertWindow() = window;
  }
  window->setFrame(Screen::main().bounds());
  window->setHidden(false);
  return window;
}

std::vector<std::shared_ptr<View>> Window::overlayViews() const {
  std::vector<std::shared_ptr<View>> out;
  // Walks the subviews rather than `overlays_`, which gives their stacking order and leaves out
  // entries no longer in the window.
  for (const auto& view : subviews()) {
    if (isOverlay(view.get())) out.push_back(view);
  }
  return out;
}

namespace {

// A hidden or fully transparent view rules out everything inside it. The search stops at a text
// input, even one that cannot take focus, so its inner views are not offered separately.
void collectTextInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
  if (view->isHidden() || view->alpha() <= 0) return;
  if (view->isTextInput()) {
    if (view->canBecomeFirstResponder()) out.push_back(view);
    return;
  }
  for (const auto& sub : view->subviews()) collectTextInputs(sub, out);
}

}  // namespace

std::vector<std::shared_ptr<View>> Window::textInputsInReadingOrder(View& input) {
  // The screen is the view right under the window: a controller's view or an overlay.
  auto screen = input.weak_from_this().lock();
  while (screen && screen->superview() && !screen->superview()->isWindow()) screen = screen->superview();
  std::vector<std::shared_ptr<View>> inputs;
  // Without a window above it the climb ends at a view with no superview, and the result is empty.
  if (!screen || !screen->superview()) return inputs;
  collectTextInputs(screen, inputs);
  std::vector<Rect> frames;
  // Inputs may sit in different parents, so their bounds are converted to one shared space to be
  // comparable. `frames[i]` must stay in step with `inputs[i]`, because `readingOrder` yields
  // indices.
  for (const auto& view : inputs) frames.push_back(view->convertRectToView(view->bounds(), nullptr));
  std::vector<std::shared_ptr<View>> ordered;
  for (std::size_t i : readingOrder(frames)) ordered.push_back(inputs[i]);
  return ordered;
}

void Window::layoutSubviews() {
  if (root_) {
    // Skipped while the root's view is out of the window during a presentation; the dismissal sets
    // its frame again when it returns.
    if (auto v = root_->viewIfLoaded(); v && v->superview().get() == this) v->setFrame(bounds());
  }
}

}  // namespace ui
