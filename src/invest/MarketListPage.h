#pragma once

#include <memory>
#include <string>

#include "core/widgets/PagedList.h"
#include "platform/base/Json.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/View.h"

// What the investment market's two lists share: one paged request, one item per table section with a
// 15-point band above it and the membership line under the last, section bands that scroll away, and
// a tap that covers the list in white and pushes the item's screen 0.3 seconds later. The cover comes
// off when the list shows again.
class MarketListPage : public ui::TableViewController {
 public:
  static constexpr double kSectionBand = 15;
  static constexpr double kFooterHeight = 48;
  static constexpr double kDetailDelay = 0.3;
  static constexpr const char* kMembershipLine = "青岚贷为江南互联网金融协会会员单位";

  explicit MarketListPage(std::string opt) : opt_(std::move(opt)) {}

  // The band under a market list: the membership line with its icon, centred together.
  static std::shared_ptr<ui::View> membershipFooter(double width);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void initView();
  void headerRereshing();
  void footerRereshing();
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }

  // Items.
  virtual int itemCount() const = 0;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  double tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;

 protected:
  // Takes the items of one answer: page 1 replaces what is shown, a later page appends.
  virtual void takeItems(const Json& items, const Json& answer, bool replaces) = 0;
  // The screen item `index` opens, or null when the item cannot be opened (no id).
  virtual std::shared_ptr<ui::ViewController> detailForItem(int index) = 0;

 private:
  void makeCover();
  void showDetailView(const std::shared_ptr<ui::ViewController>& detail);

  std::string opt_;
  std::shared_ptr<PagedList> pagedList_;
  std::shared_ptr<ui::View> backView_;
};
