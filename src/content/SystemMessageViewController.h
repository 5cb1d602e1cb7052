#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/MessageBoxCell.h"
#include "content/ServiceCall.h"
#include "core/widgets/PagedList.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/TableView.h"

// The message box "系统消息": the user's system messages page by page ("81"); a row opens the message
// and marks it read ("85"). Once messages are there, the edit mode selects rows, or all rows with the check
// box, and marks them read or unread ("85", "86") or deletes them ("82"); a swipe deletes one row. Rows
// change only when the server has confirmed, so the list always matches the server's and the detail's
// positions; a delete that leaves no row loads the first page again, since the server may hold more.
class SystemMessageViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::ActionSheetDelegate,
                                    public ui::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "系统消息";
  static constexpr const char* kListOpt = "81";
  static constexpr const char* kDeleteOpt = "82";
  static constexpr const char* kMarkReadOpt = "85";
  static constexpr const char* kMarkUnreadOpt = "86";
  static constexpr const char* kReloadNotification = "SystemMegSuccess";
  static constexpr const char* kEditTitle = "编辑";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kNotLoggedIn = "请登录!";
  static constexpr const char* kNothingToDelete = "请选择删除信息";
  static constexpr const char* kDeleteTitle = "删除";
  static constexpr const char* kConfirm = "确定";
  static constexpr const char* kMarkRead = "标记为已读";
  static constexpr const char* kMarkUnread = "标记为未读";
  static constexpr double kBarHeight = 40;
  static constexpr double kBarAnimation = 0.3;
  static constexpr double kReloadAfterMark = 1.5;

  static std::shared_ptr<SystemMessageViewController> create();

  void viewDidLoad() override;

  void backClick();
  void editButtonClicked();
  void selectClick();
  void markClick();
  void deleteClick();
  void updateTable();

  const std::vector<MessageBox>& dataArrays() const { return dataArrays_; }
  bool isEditing() const { return editStatus_; }
  bool isSelectAll() const { return selectNum_; }
  const std::shared_ptr<ui::TableView>& listView() const { return listView_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }
  const std::shared_ptr<ui::Button>& markBtn() const { return markBtn_; }
  const std::shared_ptr<ui::Button>& deleteBtn() const { return deleteBtn_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }
  bool isBatchInFlight() const { return batchCall_ && !batchCall_->isFinished(); }

  // Table
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                      const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                    ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;

  void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

 private:
  enum class Batch { deleteRows, markRead, markUnread };

  void initView();
  void buildBottomView();
  bool takePage(const Json& answer, long page);
  // Every successful answer brings the screen back to browsing at once.
  void leaveEditMode(bool animated);
  void setSelectAllMarks(bool on);
  void showActiveButtons(bool active);
  void setListHeight(double height);
  // The "暂无记录" strip above the table, and no "编辑", while it holds no message.
  void showPlaceholderWhenEmpty();
  // The ids the next batch step names: every row with select-all, else the selected rows in the table's
  // order; rows without an id are left out.
  std::vector<std::int64_t> batchIds() const;
  void sendBatch(Batch batch, std::vector<std::int64_t> ids);
  void batchAnswered(Batch batch, const std::vector<std::int64_t>& ids, const Json& answer);
  void removeRowsWithIds(const std::set<std::int64_t>& ids, ui::TableViewRowAnimation animation);
  // Answers of the steps that change messages: the failures and refusals are shown the same way.
  static void showRefusal(const Json& answer);
  std::vector<std::shared_ptr<ServiceCall>>& liveCalls();

  std::shared_ptr<ui::TableView> listView_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<ui::BarButtonItem> editBarButtonItem_;
  std::shared_ptr<ui::Button> selectBtn_;
  std::shared_ptr<ui::Button> markBtn_;
  std::shared_ptr<ui::Button> deleteBtn_;
  std::shared_ptr<PagedList> pagedList_;
  std::vector<MessageBox> dataArrays_;
  bool editStatus_ = false;
  bool selectNum_ = false;
  ui::TableViewCellEditingStyle selectEditingStyle_ = ui::TableViewCellEditingStyle::none;
  // The batch step in flight; its controls are off until it is answered.
  std::shared_ptr<ServiceCall> batchCall_;
  // Read marks and swipe deletes in flight, each answered on its own.
  std::vector<std::shared_ptr<ServiceCall>> calls_;
  std::set<std::int64_t> deletesInFlight_;
  std::shared_ptr<ui::AlertView> deleteAlert_;
  std::vector<std::int64_t> alertIds_;
  base::Timer reloadTimer_;
  base::Observer reloadObserver_;
};
