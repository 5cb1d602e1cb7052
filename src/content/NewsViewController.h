#pragma once

#include <memory>
#include <vector>

#include "content/DiscoverModel.h"
#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/TableViewController.h"

// The news list "新闻动态": the news category's items page by page ("6006"), one card per item; a tap
// opens the item's page.
class NewsViewController : public ui::TableViewController {
 public:
  static constexpr const char* kTitle = "新闻动态";
  static constexpr const char* kOpt = "6006";
  static constexpr const char* kNewsCategory = "7";
  static constexpr const char* kLoadingText = "加载中...";

  static std::shared_ptr<NewsViewController> create();

  void viewDidLoad() override;
  void butClick();
  void headerRereshing();
  void footRereshing();

  const std::vector<DiscoverModel>& dataArray() const { return dataArray_; }
  // The page last taken.
  long currPage() const { return requestClient_ ? requestClient_->currPage() : 0; }
  const std::shared_ptr<PagedList>& requestClient() const { return requestClient_; }

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  void initView();
  void initData1();
  bool takePage(const Json& answer, long page);
  // The first load's overlay goes on every outcome; later loads never show one.
  void hideOverlay();

  std::shared_ptr<PagedList> requestClient_;
  std::vector<DiscoverModel> dataArray_;
};
