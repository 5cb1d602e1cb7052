#pragma once

#include <memory>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TabBar.h"

class HMTabBar;

class HMTabBarDelegate {
 public:
  virtual ~HMTabBarDelegate() = default;
  virtual void tabBarDidClickedPlusButton(const std::shared_ptr<HMTabBar>& tabBar) { (void)tabBar; }
};

// A tab bar with a raised button in the middle: the items share k + 1 equal slots and the third slot is
// left to the centre button, whose taps go to the tab bar delegate.
class HMTabBar : public ui::TabBar {
 public:
  // initWithFrame: the bar's images and the centre button.
  static std::shared_ptr<HMTabBar> create(ui::Rect frame = {});
  // Use create: the centre button is made there.
  explicit HMTabBar(ui::Rect frame = {});

  std::shared_ptr<HMTabBarDelegate> tabBarDelegate() const { return tabBarDelegate_.lock(); }
  void setTabBarDelegate(std::weak_ptr<HMTabBarDelegate> delegate) { tabBarDelegate_ = std::move(delegate); }
  std::shared_ptr<ui::Button> plusButton() const { return plusButton_.lock(); }
  // FIXME: kept here because the stand-in's tab bar has no selection indicator image yet; nothing paints
  // it until the tab bar takes it over.
  const std::shared_ptr<ui::Image>& selectionIndicatorImage() const { return selectionIndicatorImage_; }

  void layoutSubviews() override;

 private:
  void setupPlusButton();
  void plusClick();
  void setupPlusButtonFrame();
  void setupAllTabBarButtonsFrame();

  std::weak_ptr<HMTabBarDelegate> tabBarDelegate_;
  std::weak_ptr<ui::Button> plusButton_;
  std::shared_ptr<ui::Image> selectionIndicatorImage_;
};
