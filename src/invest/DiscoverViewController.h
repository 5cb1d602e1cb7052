#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"

// The investment tab: the product list and the transfer market side by side in a paging area under a
// bar of two titles, with a red indicator under the title of the list in view. A list's view is made
// only when its page is first shown.
class DiscoverViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr double kTitleBarHeight = 40;
  static constexpr double kTabBarHeight = 49;

  DiscoverViewController() = default;
  static std::shared_ptr<DiscoverViewController> create() { return make<DiscoverViewController>(); }

  void viewDidLoad() override;
  void setupChildVcs();
  void initNavigationBar();
  void setupScrollView();
  void setupTitlesView();
  void titleBtnClick(ui::Button& button);
  void addchildVcView();

  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  const std::vector<std::shared_ptr<ui::Button>>& titleButtons() const { return titleButtons_; }
  std::shared_ptr<ui::Button> selectedTitleButton() const { return selectedTitleButton_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  const std::shared_ptr<ui::ScrollView>& littleScrollView() const { return littleScrollView_; }

 private:
  std::vector<std::shared_ptr<ui::Button>> titleButtons_;
  std::weak_ptr<ui::Button> selectedTitleButton_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ScrollView> littleScrollView_;
};
