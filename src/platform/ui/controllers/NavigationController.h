#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/NavigationBar.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewControllerAnimated(NavigationController& navigationController,
                                                                  ViewController& viewController,
                                                                  bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
  virtual void navigationControllerDidShowViewControllerAnimated(NavigationController& navigationController,
                                                                 ViewController& viewController,
                                                                 bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
};

// A stack of screens under a navigation bar. Pushing and popping change the stack at once; a popped
// screen leaves its navigation controller before its viewDidDisappear, as on the platform.
class NavigationController : public ViewController {
 public:
  static std::shared_ptr<NavigationController> create();
  static std::shared_ptr<NavigationController> initWithRootViewController(
      std::shared_ptr<ViewController> root);
  NavigationController();

  void pushViewControllerAnimated(const std::shared_ptr<ViewController>& controller, bool animated);
  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    pushViewControllerAnimated(controller, animated);
  }
  // Null when only the root is left.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  // Empty when the controller is not in the stack or is already on top.
  std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(
      const std::shared_ptr<ViewController>& controller, bool animated);
  void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    setViewControllersAnimated(std::move(controllers), false);
  }
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
  }
  // What is presented over the navigation controller, or else its top screen.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<NavigationBar> navigationBar() const { return navigationBar_; }
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
  void setNavigationBarHiddenAnimated(bool hidden, bool animated);

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  // Unless it was given one, a navigation controller shows its root screen's tab item, so a screen
  // styles its own tab before it is wrapped.
  std::shared_ptr<TabBarItem> tabBarItem() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
  bool forwardsAppearanceWhenChildViewMoves() const override { return false; }
  void layoutChildViews() override;
  void prepareChildViewsForAppearance() override { showTop(nullptr); }
  void loadViewsForAppearance() override {
    loadViewIfNeeded();
    if (auto top = topViewController()) top->loadViewsForAppearance();
  }

 private:
  friend class TabBarController;

  // Puts the top screen's view in place of `previous`'s and brings the bar up to date.
  void showTop(const std::shared_ptr<ViewController>& previous);
  void updateBarItems();
  void afterStackChange();
  // Whether any screen in the stack hides the tab bar while it is there.
  bool hidesBottomBar() const;
  std::vector<std::shared_ptr<ViewController>> popTo(std::size_t keep, bool animated);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> navigationBar_;
  bool navigationBarHidden_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace ui
