#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"

// The investment records "投资记录": the lists awaiting loan, repaying and repaid, then the claims
// offered and bought, side by side in a paging area under a white bar of their titles with a red
// indicator under the one in view. A list is made, and asks the server, only when its page is first
// shown. Shown modally in a navigation controller of its own; its back button closes it all.
class MyFinancialRecordVCtr : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr double kTitleBarHeight = 40;

  // The claim lists belong to the transfer layer above this one, which hands them in.
  explicit MyFinancialRecordVCtr(std::vector<std::shared_ptr<ui::ViewController>> claimPages = {})
      : claimPages_(std::move(claimPages)) {}
  static std::shared_ptr<MyFinancialRecordVCtr> create(
      std::vector<std::shared_ptr<ui::ViewController>> claimPages = {}) {
    return make<MyFinancialRecordVCtr>(std::move(claimPages));
  }

  void viewDidLoad() override;
  // The pages and the bar's title; a screen of the same shape with other pages says its own.
  virtual void setupChildVcs();
  virtual void initNavigationBar();
  void setupScrollView();
  void setupTitlesView();
  void titleBtnClick(ui::Button& button);
  void addchildVcView();
  void butClick();

  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  const std::vector<std::shared_ptr<ui::Button>>& titleButtons() const { return titleButtons_; }
  std::shared_ptr<ui::Button> selectedTitleButton() const { return selectedTitleButton_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  const std::shared_ptr<ui::View>& littleScrollView() const { return littleScrollView_; }

 private:
  std::vector<std::shared_ptr<ui::ViewController>> claimPages_;
  std::vector<std::shared_ptr<ui::Button>> titleButtons_;
  std::weak_ptr<ui::Button> selectedTitleButton_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> littleScrollView_;
};
