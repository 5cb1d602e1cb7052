#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/TabBarItem.h"
#include "platform/ui/views/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class Window;

// Edges of the screen under which a controller's view may reach when the bars there are translucent.
namespace RectEdge {
inline constexpr unsigned none = 0;
inline constexpr unsigned top = 1 << 0;
inline constexpr unsigned left = 1 << 1;
inline constexpr unsigned bottom = 1 << 2;
inline constexpr unsigned right = 1 << 3;
inline constexpr unsigned all = top | left | bottom | right;
}  // namespace RectEdge

// Owns one screen's view, loaded on first use, and hears when it appears and disappears, in the order
// the platform gives: for a change from one screen to another, will-disappear of the old, will-appear of
// the new, then did-disappear of the old and did-appear of the new. Animated changes take effect at
// once; the did-calls and completions follow after `kTransitionDuration` on the clock. A transition
// still in flight is finished at once when the next one starts.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  using Completion = std::function<void()>;
  enum class Appearance { disappeared, appearing, appeared, disappearing };
  static constexpr double kTransitionDuration = 0.35;

  static std::shared_ptr<ViewController> create();

  // This object as its own class, held strongly: `auto self = sharedFromThisAs<LoginViewController>();`.
  template <class T>
  std::shared_ptr<T> sharedFromThisAs() {
    static_assert(std::is_base_of_v<ViewController, T>);
    return std::static_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::shared_ptr<const T> sharedFromThisAs() const {
    static_assert(std::is_base_of_v<ViewController, T>);
    return std::static_pointer_cast<const T>(shared_from_this());
  }
  // Makes a controller and gives it `didInitialize`, where it may hand itself out (a tab bar controller
  // loads its view there, as the platform's does while it is initialised).
  template <class T, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    auto controller = std::make_shared<T>(std::forward<Args>(args)...);
    controller->didInitialize();
    return controller;
  }

  ViewController();
  ~ViewController() override;

  // The view: made by loadView on first use, then viewDidLoad.
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  void setView(std::shared_ptr<View> view);
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded();
  // Loads the views a change is about to show: this controller's and, in a container, its shown
  // child's. On the platform the incoming screen's view loads before the outgoing one hears anything.
  virtual void loadViewsForAppearance() { loadViewIfNeeded(); }
  // Makes a plain view of the screen's bounds; subclasses make their own and call setView.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void didInitialize() {}

  // Titles: setting the controller's title also titles its navigation item and tab item.
  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);
  std::shared_ptr<NavigationItem> navigationItem();
  virtual std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);

  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
  unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(unsigned edges);
  bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool a) { automaticallyAdjustsScrollViewInsets_ = a; }

  // Containment.
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Calls willMoveToParentViewController; the caller adds the child's view and then calls
  // didMoveToParentViewController, as on the platform.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Calls didMoveToParentViewController(null); the caller calls willMoveToParentViewController(null) first.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
  // The nearest navigation or tab bar controller up the parent chain; a presented screen has none of
  // the presenter's.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  bool isMovingToParentViewController() const { return movingToParent_; }
  bool isMovingFromParentViewController() const { return movingFromParent_; }

  // Presenting. The screen is presented by the outermost controller of the caller's container chain;
  // presenting while that controller already presents one, or while it is not in a window, does nothing
  // (the platform only warns).
  void presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& controller,
                                               bool animated, Completion completion = {});
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             Completion completion = {}) {
    presentViewControllerAnimatedCompletion(controller, animated, std::move(completion));
  }
  // Dismisses what this controller (or its outermost container) presents; when it presents nothing,
  // the presented screen it belongs to is dismissed, so any controller of a presented navigation stack
  // closes the whole stack. Everything presented above goes with it.
  void dismissViewControllerAnimatedCompletion(bool animated, Completion completion = {});
  void dismissViewController(bool animated, Completion completion = {}) {
    dismissViewControllerAnimatedCompletion(animated, std::move(completion));
  }
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // Appearance, for containers and windows: begin calls the will-method (loading the view first), end
  // the did-method. Calls that would repeat the current state are ignored, so a screen hears each change
  // once.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();
  Appearance appearance() const { return appearance_; }
  // Appearing or appeared.
  bool isVisibleState() const {
    return appearance_ == Appearance::appearing || appearance_ == Appearance::appeared;
  }

  // The outermost controller of this one's container chain (itself when it has no parent).
  std::shared_ptr<ViewController> outermostController();

  std::shared_ptr<Responder> nextResponder() const override;
  void owningViewWillMoveToWindow(Window* newWindow) override;
  void owningViewDidMoveToWindow() override;

 protected:
  // The children that appear and disappear with this controller: by default those whose views are
  // inside this controller's view; containers name their shown child.
  virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;
  // Containers forward appearance to their children themselves and opt out of the forwarding that a
  // child's view entering or leaving the window would start.
  virtual bool forwardsAppearanceWhenChildViewMoves() const { return true; }
  // Lays out the views of the shown children after a change that moves bars (a push, the tab bar shown
  // or hidden, a child's extended edges).
  virtual void layoutChildViews() {}
  // Containers put their shown child's view in place here, right before they appear: a child's view
  // loads only when it is about to show.
  virtual void prepareChildViewsForAppearance() {}
  // Containers show one child at a time: takes `previous`'s view out of this controller's view and puts
  // `shown`'s view in, below `bar`. The shown child's view loads only when this controller is showing.
  void swapShownChildView(const std::shared_ptr<ViewController>& previous,
                          const std::shared_ptr<ViewController>& shown, const std::shared_ptr<View>& bar);
  bool hasTabBarItemOfItsOwn() const { return tabBarItem_ != nullptr; }
  // The scroll view that is this controller's view (or its view's first subview) gets insets for the
  // translucent bars its view reaches under, as the platform gives them, unless the controller opts out.
  void adjustScrollViewInsets(double coveredTop, double coveredBottom);

 private:
  friend class Window;
  friend class NavigationController;
  friend class TabBarController;

  void setParent(ViewController* parent);
  std::vector<std::shared_ptr<ViewController>> presentedChain();
  static void finishDismissal(const std::shared_ptr<ViewController>& presenter,
                              const std::vector<std::shared_ptr<ViewController>>& chain, bool wasVisible,
                              bool animated, Completion completion);

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBarWhenPushed_ = false;
  unsigned edgesForExtendedLayout_ = RectEdge::all;
  bool automaticallyAdjustsScrollViewInsets_ = true;

  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  bool movingToParent_ = false;
  bool movingFromParent_ = false;

  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;

  // The presenter's view left the window while it presents, and comes back when it dismisses.
  bool viewLeftWindowForPresentation_ = false;

  Appearance appearance_ = Appearance::disappeared;
  bool appearanceAnimated_ = false;
  // What adjustScrollViewInsets added last, so a new layout replaces it rather than adding to it.
  EdgeInsets adjustedInsets_;
};

}  // namespace ui
