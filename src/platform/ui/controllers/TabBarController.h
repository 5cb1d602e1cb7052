#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TabBar.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelectViewController(TabBarController& tabBarController,
                                                          ViewController& viewController) {
    (void)tabBarController;
    (void)viewController;
    return true;
  }
  virtual void tabBarControllerDidSelectViewController(TabBarController& tabBarController,
                                                       ViewController& viewController) {
    (void)tabBarController;
    (void)viewController;
  }
};

// Tabs of screens over a tab bar. It loads its view as soon as it is made (through `make`), as the
// platform's does while it is initialised, so a subclass's tabs exist and a tab can be selected at once.
// Switching tabs is never animated: will-disappear of the old tab, will-appear of the new, then their
// did-calls. The tab bar hides while the selected navigation stack holds a screen that hides it.
class TabBarController : public ViewController {
 public:
  static std::shared_ptr<TabBarController> create();
  TabBarController();

  // Loads the view at once.
  void didInitialize() override;
  void loadView() override;

  void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    setViewControllersAnimated(std::move(controllers), false);
  }
  const std::vector<std::shared_ptr<ViewController>>& viewControllers();
  // -1 while there are no tabs.
  int selectedIndex() const { return selected_; }
  // An index outside the tabs does nothing. The delegate is not asked: only taps ask it.
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController();
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

  std::shared_ptr<TabBar> tabBar() const { return tabBar_; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  // A tap on a tab: the delegate may refuse it; a tap on the selected tab takes its navigation stack back
  // to the root.
  void tabBarDidSelectItemAtIndex(int index);

  // Shows or hides the tab bar for the selected stack and lays the tab out again.
  void updateTabBarVisibility();
  // The tab items of the children changed (a child's tab item was replaced).
  void tabBarItemsChanged();

 protected:
  std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
  bool forwardsAppearanceWhenChildViewMoves() const override { return false; }
  void layoutChildViews() override;
  void prepareChildViewsForAppearance() override { showSelected(nullptr); }
  void loadViewsForAppearance() override;

 private:
  void showSelected(const std::shared_ptr<ViewController>& previous);

  std::vector<std::shared_ptr<ViewController>> tabs_;
  int selected_ = -1;
  std::shared_ptr<TabBar> tabBar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
