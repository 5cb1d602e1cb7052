/*
 * Declares a controller that is at once the page, the receiver of its request's outcome and the
 * delegate of its paging area. The network callbacks lead to the figure boxes, while the scroll
 * callbacks lead to the title selection and the child views. Views that the view tree owns are
 * partly held weakly here, so their getters can return null before loading or after the views are
 * gone.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

// The coin page "青岚币": the four figures of the user's coin ("2009") in two boxes, and under them the
// income and consumption records side by side in a paging area under a strip of their titles. A list is
// made only when its page is first shown.
class QuendalMoneyVCtr : public ui::ViewController, public HTTPClientDelegate, public ui::ScrollViewDelegate {
 public:
  static constexpr const char* kTitle = "青岚币";
  static constexpr const char* kOpt = "2009";
  static constexpr const char* kLoadingText = "加载中";
  static constexpr const char* kIncomeTitle = "收 入 明 细";
  static constexpr const char* kConsumptionTitle = "消 费 记 录";
  // The strip starts below the two figure boxes, whose heights and gaps are set in the source
  // file; a taller box would run under it.
  static constexpr double kStripTop = 224;
  static constexpr double kStripHeight = 40;
  // Equal to kStripTop + kStripHeight (224 + 40), so the lists begin right under the strip; the
  // three change together.
  static constexpr double kPagesTop = 264;

  static std::shared_ptr<QuendalMoneyVCtr> create();
  ~QuendalMoneyVCtr() override;

  void viewDidLoad() override;
  void requestData();
  void limitMoney();
  void butClick();
  // Also called after a swipe with the button of the page reached, so it must cope with a paging
  // area that is already there.
  void titleBtnClick(ui::Button& button);
  // Called once on loading and again after each scroll ends; does nothing if the paging area is
  // gone.
  void addchildVcView();

  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  const std::vector<std::shared_ptr<ui::Button>>& titleButtons() const { return titleButtons_; }
  std::shared_ptr<ui::Button> selectedTitleButton() const { return selectedTitleButton_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  const std::shared_ptr<ui::View>& littleScrollView() const { return littleScrollView_; }
  // The figure boxes, once a summary has come.
  const std::shared_ptr<ui::View>& backView1() const { return backView1_; }
  const std::shared_ptr<ui::View>& backView2() const { return backView2_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void setupChildVcs();
  void initNavigationBar();
  void setupScrollView();
  void setupTitlesView();
  void initContentViewtitle(const std::string& title, const std::string& title2, const std::string& title3,
                            const std::string& title4);
  std::shared_ptr<ui::View> figureBox(double y, const char* caption1, const std::string& value1,
                                      const char* caption2, const std::string& value2);
  void hideOverlay();

  // Kept so that the destructor can cancel a request still under way.
  std::shared_ptr<NetWorkClient> requestClient_;
  // In the order of the child controllers, so a page index is also an index into this list.
  std::vector<std::shared_ptr<ui::Button>> titleButtons_;
  std::weak_ptr<ui::Button> selectedTitleButton_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  // Null until a summary succeeds; being set is also the sign that both boxes have been built.
  std::shared_ptr<ui::View> backView1_;
  std::shared_ptr<ui::View> backView2_;
  std::shared_ptr<ui::View> littleScrollView_;
};
