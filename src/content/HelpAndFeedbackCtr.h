/*
 * Declares a screen that is at once the data source and delegate of its table and the delegate of
 * its network client. The table callbacks read data_, and the client's success callback is what
 * refills it. Taps on the tiles meet in buttonAction, which knows a button only by its tag.
 */
#pragma once

#include <memory>
#include <vector>

#include "content/HelpAndFeedbackModel.h"
#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"

// The help centre "帮助与反馈": one tile per help category ("6003", asked again at every appearance),
// whose buttons open the category's topic list or one topic's page, and the "意见反馈" button across the
// bottom that opens the feedback form.
class HelpAndFeedbackCtr : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "帮助与反馈";
  static constexpr const char* kOpt = "6003";
  static constexpr const char* kFeedbackTitle = "意见反馈";
  static constexpr const char* kTopicTitle = "服务中心";
  // The topic's id is put straight behind this text, so it has to end with "id=".
  static constexpr const char* kTopicPath = "/front/wealthinfomation/appNewDetails?id=";
  // Tags of the large buttons that open a category: -1 for the first to -5 for the fifth.
  static constexpr int kLastCategoryTag = -5;

  static std::shared_ptr<HelpAndFeedbackCtr> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Reads nothing but the sender's tag; a button wired to it must carry one set by
  // HelpAndFeedbackCell::setCategory.
  void buttonAction(ui::Button& sender);
  void cancelLogin1();
  void butClick();
  // The refresh header's action; it only passes on to initData.
  void headerRereshing();

  // The reference stays valid as long as the screen, but its elements are replaced by the next
  // successful answer.
  const std::vector<HelpAndFeedbackModel>& data() const { return data_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;

  // Called for refused answers too, so the body has to check the answer's own status.
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  // Creates tableView_, which viewWillAppear and the answer callbacks use, so it runs from
  // viewDidLoad.
  void initContentView();
  void initData();
  void hiddenRefreshView();

  // Null until the view has loaded.
  std::shared_ptr<ui::TableView> tableView_;
  // Null until the first request, then kept for the later ones.
  std::shared_ptr<NetWorkClient> requestClient_;
  // The index is the table section; reload the table after changing it.
  std::vector<HelpAndFeedbackModel> data_;
};
