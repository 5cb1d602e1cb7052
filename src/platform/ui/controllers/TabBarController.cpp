/*
 * Holds a list of child screens and the index of the selected one, and shows that screen's view in
 * a container together with the tab bar. Taps arrive at tabBarDidSelectItemAtIndex(), which asks
 * the delegate before it uses setSelectedIndex(). A new selection and a new tab list both update
 * selected_ first, then swap the view through showSelected() between the will-calls and the
 * did-calls. That ends in updateTabBarVisibility(), which also lays out the container, and which a
 * navigation controller calls when its stack changes.
 */
#include "platform/ui/controllers/TabBarController.h"

#include <algorithm>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewControllerInternal.h"
#include "platform/ui/graphics/Screen.h"

namespace ui {

using detail::Transitions;

std::shared_ptr<TabBarController> TabBarController::create() {
  return make<TabBarController>();
}

TabBarController::TabBarController() : tabBar_(TabBar::create()) {}

void TabBarController::didInitialize() {
  // This cannot be done in the constructor, because loadView() uses weak_from_this(), which is
  // empty until a shared_ptr owns the object.
  loadViewIfNeeded();
}

void TabBarController::loadViewsForAppearance() {
  loadViewIfNeeded();
  if (auto selected = selectedViewController()) selected->loadViewsForAppearance();
}

void TabBarController::loadView() {
  auto container = std::make_shared<detail::ContainerView>(Screen::main().bounds());
  container->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  // Both handlers below sit in views that this controller owns, so they hold it weakly to avoid a
  // cycle.
  std::weak_ptr<ViewController> weak = weak_from_this();
  container->setLayoutHandler([weak] {
    if (auto self = weak.lock()) self->layoutChildViews();
  });
  setView(container);
  container->addSubview(tabBar_);
  tabBar_->setItemTapHandler([weak](int index) {
    if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
      self->tabBarDidSelectItemAtIndex(index);
  });
  showSelected(nullptr);
}

const std::vector<std::shared_ptr<ViewController>>& TabBarController::viewControllers() {
  // Loading first means that tabs a subclass adds while its view loads are in the list before it
  // is read.
  loadViewIfNeeded();
  return tabs_;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() {
  loadViewIfNeeded();
  if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return nullptr;
  return tabs_[static_cast<std::size_t>(selected_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return {};
  return {tabs_[static_cast<std::size_t>(selected_)]};
}

void TabBarController::tabBarItemsChanged() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& c : tabs_) items.push_back(c->tabBarItem());
  // The items go in before the index, so the index is applied to the new list; selected_ must
  // already fit tabs_ when this is called.
  tabBar_->setItems(std::move(items));
  tabBar_->setSelectedIndex(selected_);
}

void TabBarController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers,
                                                  bool animated) {
  (void)animated;
  Transitions::flush();
  auto protector = shared_from_this();
  std::vector<std::shared_ptr<ViewController>> wanted;
  for (auto& c : controllers) {
    if (c && c.get() != this && std::find(wanted.begin(), wanted.end(), c) == wanted.end())
      wanted.push_back(c);
  }
  // Reads the current tab before tabs_ changes, and without the view load that
  // selectedViewController() brings.
  auto old = childViewControllersForAppearance();
  auto previous = old.empty() ? nullptr : old.front();
  for (auto& c : tabs_) {
    if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) continue;
    c->willMoveToParentViewController(nullptr);
    // The view of the tab on screen stays until showSelected() swaps it out, after its
    // will-disappear call.
    if (c != previous) {
      if (auto v = c->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
    }
  }
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& c : wanted) {
    if (std::find(tabs_.begin(), tabs_.end(), c) == tabs_.end()) {
      if (c->parentViewController()) c->removeFromParentViewController();
      addChildViewController(c);
      added.push_back(c);
    }
  }
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& c : tabs_) {
    if (std::find(wanted.begin(), wanted.end(), c) == wanted.end()) removed.push_back(c);
  }
  tabs_ = wanted;
  // The selection stays on the same screen when it is still a tab, else on the first tab.
  auto keptAt = std::find(tabs_.begin(), tabs_.end(), previous);
  // With A, B, C and C selected, the list C, A gives index 0 for the same screen; D, E also gives
  // 0, now for D, as C is gone. An empty list gives -1.
  selected_ = tabs_.empty() ? -1 : (keptAt != tabs_.end() ? static_cast<int>(keptAt - tabs_.begin()) : 0);
  auto now = selected_ < 0 ? nullptr : tabs_[static_cast<std::size_t>(selected_)];
  const bool visible = isViewLoaded() && isVisibleState() && previous != now;
  if (visible) {
    if (previous) previous->beginAppearanceTransition(false, false);
    if (now) now->beginAppearanceTransition(true, false);
  }
  tabBarItemsChanged();
  showSelected(previous);
  // Removal comes after the swap and before the did-calls, so a removed tab has already left its
  // parent when it hears that it disappeared.
  for (auto& r : removed) {
    if (auto v = r->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
    r->removeFromParentViewController();
  }
  if (visible) {
    if (previous) previous->endAppearanceTransition();
    if (now) now->endAppearanceTransition();
  }
  for (auto& a : added) a->didMoveToParentViewController(this);
}

void TabBarController::setSelectedIndex(int index) {
  loadViewIfNeeded();
  // Choosing the current tab again ends here too, so it sends no appearance calls.
  if (index < 0 || index >= static_cast<int>(tabs_.size()) || index == selected_) return;
  Transitions::flush();
  auto protector = shared_from_this();
  // Must be read before selected_ changes, since the lookup goes through that index.
  auto previous = selectedViewController();
  auto now = tabs_[static_cast<std::size_t>(index)];
  const bool visible = isViewLoaded() && isVisibleState();
  // The new tab is the selected one while it appears, as on the platform: a screen it presents from its
  // appearance then covers the new tab, which hears that it disappears and appears again afterwards.
  selected_ = index;
  if (visible) {
    now->loadViewsForAppearance();
    if (previous) previous->beginAppearanceTransition(false, false);
    now->beginAppearanceTransition(true, false);
  }
  tabBar_->setSelectedIndex(index);
  showSelected(previous);
  if (visible) {
    if (previous) previous->endAppearanceTransition();
    now->endAppearanceTransition();
  }
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  loadViewIfNeeded();
  // Nulls are filtered out of tabs_, so a null or unknown controller is not found and the
  // selection stays.
  auto it = std::find(tabs_.begin(), tabs_.end(), controller);
  if (it != tabs_.end()) setSelectedIndex(static_cast<int>(it - tabs_.begin()));
}

void TabBarController::tabBarDidSelectItemAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  auto protector = shared_from_this();
  // A local pointer keeps the screen alive should a delegate call replace the tabs. The delegate
  // is asked even for a tap on the selected tab, and a refusal also stops the return to the root
  // and the did-select call.
  auto controller = tabs_[static_cast<std::size_t>(index)];
  if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, *controller)) return;
  if (index == selected_) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller))
      nav->popToRootViewControllerAnimated(true);
  } else {
    setSelectedIndex(index);
  }
  if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, *controller);
}

void TabBarController::showSelected(const std::shared_ptr<ViewController>& previous) {
  if (!viewIfLoaded()) return;
  swapShownChildView(previous, selectedViewController(), tabBar_);
  updateTabBarVisibility();
}

void TabBarController::updateTabBarVisibility() {
  // A selected tab that is not a navigation controller leaves the bar shown.
  bool hidden = false;
  if (selected_ >= 0 && selected_ < static_cast<int>(tabs_.size())) {
    if (auto nav =
            std::dynamic_pointer_cast<NavigationController>(tabs_[static_cast<std::size_t>(selected_)])) {
      hidden = nav->hidesBottomBar();
    }
  }
  tabBar_->setHidden(hidden);
  layoutChildViews();
}

void TabBarController::layoutChildViews() {
  auto container = viewIfLoaded();
  if (!container) return;
  const double w = container->bounds().width();
  const double h = container->bounds().height();
  tabBar_->setFrame(Rect(0, h - TabBar::kHeight, w, TabBar::kHeight));
  container->bringSubviewToFront(tabBar_);
  tabBar_->layoutSubviews();
  if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return;
  auto v = tabs_[static_cast<std::size_t>(selected_)]->viewIfLoaded();
  if (!v || v->superview() != container) return;
  // With a container 600 high and a bar of 50, the tab gets 600 when the bar is hidden or
  // translucent and 550 when it is opaque.
  const bool under = tabBar_->isHidden() || tabBar_->isTranslucent();
  v->setFrame(Rect(0, 0, w, under ? h : h - TabBar::kHeight));
  // Hiding a translucent bar leaves this frame unchanged, yet a navigation controller inside sizes
  // its top screen by whether the bar is hidden. Marking the view forces that inner layout to run
  // again.
  v->setNeedsLayout();
  v->layoutIfNeeded();
}

}  // namespace ui
