/*
 * Keeps the user's messages in a paged table and marks or deletes them singly or in batches. Pages
 * come through pagedList_ into dataArrays_, whose order is the order of the table's rows.
 * editStatus_ tells whether the list is being edited and selectNum_ whether select-all is on; an
 * arriving page or a successful batch ends both. Marks and deletes go out as separate calls that
 * carry message ids, and their answers are applied by id, because rows may have moved by then.
 */
#include "content/SystemMessageViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/ContentLook.h"
#include "content/SMDetailViewController.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/NoDataView.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/pictures/Image.h"

namespace {

// The select-all box: its picture, and its state for the reader, which sees no picture.
void showSelectAll(ui::Button& box, bool checked) {
  box.setImageForState(ui::Image::named(checked ? "checkbox2_checked" : "checkbox2_unchecked"),
                       ui::ControlState::normal);
  box.setAccessibilityTraits(ui::AccessibilityTrait::button | ui::AccessibilityTrait::toggleButton);
  box.setAccessibilityValue(checked ? "1" : "0");
}

// The comma goes before every id but the first: 3 and 7 give "3,7", and an empty list gives an
// empty string.
std::string joinedIds(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (auto id : ids) {
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  return text;
}

}  // namespace

std::shared_ptr<SystemMessageViewController> SystemMessageViewController::create() {
  return ui::ViewController::make<SystemMessageViewController>();
}

void SystemMessageViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedFromThisAs<SystemMessageViewController>();
  std::weak_ptr<SystemMessageViewController> weak = self;
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto s = weak.lock()) s->backClick();
  });
  // Created here but not yet shown: showPlaceholderWhenEmpty puts it on the navigation bar once
  // there are rows to edit.
  editBarButtonItem_ = ui::BarButtonItem::initWithTitleStyleTargetAction(
      kEditTitle, ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->editButtonClicked();
      });
  editBarButtonItem_->setTintColor(ui::Color::whiteColor());
  view()->setBackgroundColor(ui::Color::whiteColor());
  initView();
}

void SystemMessageViewController::initView() {
  auto self = sharedFromThisAs<SystemMessageViewController>();
  std::weak_ptr<SystemMessageViewController> weak = self;
  listView_ = ui::TableView::create(view()->bounds());
  listView_->setDataSource(self);
  listView_->setDelegate(self);
  listView_->setSeparatorInset(ui::EdgeInsets{0, 30, 0, 0});
  listView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view()->addSubview(listView_);

  // The detail screen posts after its loads and deletes, and the list then refreshes from the
  // first page. The weak pointer keeps the observer from holding the screen.
  reloadObserver_ =
      base::NotificationCenter::defaultCenter().observe(kReloadNotification, [weak](const auto&) {
        if (auto s = weak.lock()) s->updateTable();
      });
  buildBottomView();

  // These parameters lack the user; the load gate below fills them in. The returned value tells
  // the pager whether to count the page as taken.
  pagedList_ = PagedList::create({{"OPT", kListOpt}}, [weak](const Json& answer, long page) {
    auto s = weak.lock();
    return s && s->takePage(answer, page);
  });
  // The gate sets the list's height, leaving room for the bar while editing, and answers false
  // without a login. It sets the parameters anew on each run, so the request names the user logged
  // in at that moment.
  pagedList_->setLoadGate([weak] {
    auto s = weak.lock();
    if (!s) return false;
    s->setListHeight(s->view()->bounds().height() - (s->editStatus_ ? kBarHeight : 0));
    if (ZHttpService::isNotLogin()) {
      ui::MessageHUD::showErrorWithStatus(kNotLoggedIn);
      return false;
    }
    s->pagedList_->setParameters({{"OPT", kListOpt}, {"id", UserInfoHolder::userInfo()->userId()}});
    return true;
  });
  pagedList_->setFailureHandler([weak](const net::HttpError&) {
    // While editing, the list must stay shorter by the bar's height, so the full height is given
    // back only outside edit mode.
    if (auto s = weak.lock(); s && !s->editStatus_) s->setListHeight(s->view()->bounds().height());
  });
  pagedList_->setNetworkErrorHandler([weak] {
    if (auto s = weak.lock(); s && !s->editStatus_) s->setListHeight(s->view()->bounds().height());
    ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  });
  // Attached last, so that the gate and the handlers are in place before the list can start a
  // load.
  pagedList_->attachToScrollView(listView_);
}

void SystemMessageViewController::buildBottomView() {
  auto self = sharedFromThisAs<SystemMessageViewController>();
  const auto bounds = view()->bounds();
  // The bar starts just below the bottom edge and is not yet a subview; editButtonClicked adds it
  // and slides it up by its own height.
  bottomView_ = ui::View::create(ui::Rect(0, bounds.height(), bounds.width(), kBarHeight));
  bottomView_->setBackgroundColor(ContentLook::brandRed());
  bottomView_->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleWidth);
  const auto button = [&](ui::Rect frame, const char* image, int tag,
                          void (SystemMessageViewController::*action)()) {
    auto b = ui::Button::create(frame);
    b->setImageForState(ui::Image::named(image), ui::ControlState::normal);
    b->setTag(tag);
    b->setAccessibilityIdentifier(image);
    b->addTarget(self, action, ui::ControlEvents::touchUpInside);
    bottomView_->addSubview(b);
    return b;
  };
  selectBtn_ =
      button(ui::Rect(8, 8, 25, 25), "checkbox2_unchecked", 0, &SystemMessageViewController::selectClick);
  // A fixed identifier replaces the image name set by the lambda, since the picture changes with
  // the state and the identifier should not.
  selectBtn_->setAccessibilityIdentifier("selectBtn");
  selectBtn_->setAccessibilityLabel(PictureButtonLabels::kSelectAll);
  showSelectAll(*selectBtn_, false);
  // At a width of 320 the mark button spans 230 to 258 and the delete button 275 to 303. Their
  // flexible left margins keep them at the right edge.
  markBtn_ = button(ui::Rect(bounds.width() - 90, 4, 28, 28), "mark_img", 1,
                    &SystemMessageViewController::markClick);
  markBtn_->setAccessibilityIdentifier("markBtn");
  markBtn_->setAccessibilityLabel(PictureButtonLabels::kMark);
  markBtn_->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
  deleteBtn_ = button(ui::Rect(bounds.width() - 45, 4, 28, 28), "delete_img", 2,
                      &SystemMessageViewController::deleteClick);
  deleteBtn_->setAccessibilityIdentifier("deleteBtn");
  deleteBtn_->setAccessibilityLabel(PictureButtonLabels::kDelete);
  deleteBtn_->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
}

void SystemMessageViewController::setListHeight(double height) {
  auto frame = listView_->frame();
  listView_->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), height));
}

// Puts a page into the list and reports whether it counts. With pages 1 to 3 held, a new answer
// for page 2 drops the rows of pages 2 and 3 and appends its own after page 1.
bool SystemMessageViewController::takePage(const Json& answer, long page) {
  // Edit mode ends first, because the selection is kept by row number and would point at other
  // messages once the rows change.
  leaveEditMode(false);
  if (page == 1) dataArrays_.clear();
  // A page asked for again after a delete replaces what it and the pages after it held.
  std::erase_if(dataArrays_, [page](const MessageBox& box) { return box.page >= page; });
  const Json& items = base::listOf(base::objectOf(answer, "page"), "page");
  for (const auto& item : items) {
    dataArrays_.push_back(MessageBox::fromItem(item));
    // The page number is remembered on the row so that a delete can tell the pager where to ask
    // again.
    dataArrays_.back().page = page;
  }
  showPlaceholderWhenEmpty();
  listView_->reloadData();
  // An empty later page is not counted, so the next pull-up asks for it again.
  return page == 1 || !items.empty();
}

void SystemMessageViewController::showPlaceholderWhenEmpty() {
  // There is nothing to edit in an empty box.
  navigationItem()->setRightBarButtonItem(dataArrays_.empty() ? nullptr : editBarButtonItem_);
  // The placeholder is the table's header view, so it has to go as soon as there are rows. The
  // second check keeps one already shown instead of replacing it.
  if (!dataArrays_.empty()) {
    listView_->setTableHeaderView(nullptr);
  } else if (!listView_->tableHeaderView()) {
    listView_->setTableHeaderView(NoDataView::defaultView());
  }
}

// Goes through the list's refresh header, so the reload looks like a pull-down by the user. With
// no header attached it does nothing.
void SystemMessageViewController::updateTable() {
  if (auto header = ui::RefreshHeader::headerOf(listView_)) header->beginRefreshing();
}

void SystemMessageViewController::backClick() {
  // Keeps the screen valid through the dismissal, which may release its last other owner.
  auto protector = shared_from_this();
  if (editStatus_) leaveEditMode(true);
  dismissViewControllerAnimatedCompletion(true);
}

// Serves as both Edit and Cancel: while editing it leaves the mode, otherwise it enters with
// nothing chosen.
void SystemMessageViewController::editButtonClicked() {
  // Select-all may have switched the table's touches off; without this the list could stay frozen.
  listView_->setUserInteractionEnabled(true);
  if (editStatus_) {
    leaveEditMode(true);
    return;
  }
  editStatus_ = true;
  selectNum_ = false;
  editBarButtonItem_->setTitle(kCancelTitle);
  const auto bounds = view()->bounds();
  if (!bottomView_->superview()) view()->addSubview(bottomView_);
  // The list shrinks by the same height as the bar rises, so the last rows stay reachable above
  // it.
  ui::View::animateWithDurationAnimations(kBarAnimation, [&] {
    setListHeight(bounds.height() - kBarHeight);
    bottomView_->setFrame(ui::Rect(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
  });
  showSelectAll(*selectBtn_, false);
  showActiveButtons(false);
  selectEditingStyle_ = ui::TableViewCellEditingStyle::deleteStyle;
  // Both permissions are set before editing starts, so rows can be chosen from the first moment of
  // the mode.
  listView_->setAllowsMultipleSelectionDuringEditing(true);
  listView_->setAllowsSelectionDuringEditing(true);
  listView_->setEditingAnimated(true, true);
}

// Does nothing outside edit mode, so page loads, answers and the back button can call it without
// checking first. It undoes what editButtonClicked and selectClick set up.
void SystemMessageViewController::leaveEditMode(bool animated) {
  if (!editStatus_) return;
  editStatus_ = false;
  selectNum_ = false;
  // Undoes the lock from select-all; otherwise the list would ignore touches after the mode has
  // ended.
  listView_->setUserInteractionEnabled(true);
  editBarButtonItem_->setTitle(kEditTitle);
  listView_->setEditingAnimated(false, animated);
  listView_->setAllowsMultipleSelectionDuringEditing(false);
  showActiveButtons(false);
  showSelectAll(*selectBtn_, false);
  const auto bounds = view()->bounds();
  setListHeight(bounds.height());
  // When animated, the bar must stay in the view until it has slid out, so its removal waits for
  // the completion. Otherwise it is moved and removed at once, which suits callers about to reload
  // the rows.
  if (animated) {
    std::weak_ptr<ui::View> bar = bottomView_;
    ui::View::animateWithDurationAnimationsCompletion(
        kBarAnimation,
        [&] { bottomView_->setFrame(ui::Rect(0, bounds.height(), bounds.width(), kBarHeight)); },
        [bar](bool) {
          if (auto b = bar.lock()) b->removeFromSuperview();
        });
  } else {
    bottomView_->setFrame(ui::Rect(0, bounds.height(), bounds.width(), kBarHeight));
    bottomView_->removeFromSuperview();
  }
  // The marks live in the row data, so they have to be cleared before the reload hands the rows to
  // the cells again.
  setSelectAllMarks(false);
  listView_->reloadData();
}

void SystemMessageViewController::setSelectAllMarks(bool on) {
  for (auto& box : dataArrays_) box.selectall = on ? "1" : "0";
}

// Changes the pictures alone. Whether the buttons can be pressed is a separate state, which
// sendBatch switches off and its handlers switch on.
void SystemMessageViewController::showActiveButtons(bool active) {
  markBtn_->setImageForState(ui::Image::named(active ? "mark_img_selete" : "mark_img"),
                             ui::ControlState::normal);
  deleteBtn_->setImageForState(ui::Image::named(active ? "delete_img_selete" : "delete_img"),
                               ui::ControlState::normal);
}

// The order matters: the marks are written first, the reload then shows them, and the rows are
// selected after it because a reload clears the table's selection.
void SystemMessageViewController::selectClick() {
  selectNum_ = !selectNum_;
  // With every row chosen, the list stands still until the choice is undone or used.
  listView_->setUserInteractionEnabled(!selectNum_);
  setListHeight(view()->bounds().height() - kBarHeight);
  showSelectAll(*selectBtn_, selectNum_);
  showActiveButtons(selectNum_);
  setSelectAllMarks(selectNum_);
  listView_->reloadData();
  // The reload dropped the rows chosen one by one; rows chosen by select-all look as chosen rows do.
  if (selectNum_) {
    for (int row = 0; row < static_cast<int>(dataArrays_.size()); ++row)
      listView_->selectRowAtIndexPathAnimatedScrollPosition(ui::IndexPath{0, row}, false,
                                                            ui::TableViewScrollPosition::none);
  }
}

// Select-all covers the rows loaded so far, not what the server still holds on later pages. Rows
// without an id are left out: ids 5, none and 9 give 5 and 9. Otherwise the table's selection
// decides, and row numbers outside the list are skipped.
std::vector<std::int64_t> SystemMessageViewController::batchIds() const {
  std::vector<std::int64_t> ids;
  if (selectNum_) {
    for (const auto& box : dataArrays_)
      if (box.messageId) ids.push_back(*box.messageId);
    return ids;
  }
  for (const auto& path : listView_->indexPathsForSelectedRows()) {
    if (path.row < 0 || path.row >= static_cast<int>(dataArrays_.size())) continue;
    if (const auto& id = dataArrays_[static_cast<std::size_t>(path.row)].messageId) ids.push_back(*id);
  }
  return ids;
}

// Only opens the sheet. The ids found here are not kept; the delegate method collects them again
// when the sheet closes.
void SystemMessageViewController::markClick() {
  if (isBatchInFlight()) return;
  listView_->setUserInteractionEnabled(true);
  // Nothing chosen, nothing to mark: the sheet would only lead to an empty request.
  if (batchIds().empty()) return;
  auto sheet = ui::ActionSheet::create("", sharedFromThisAs<SystemMessageViewController>(), kCancelTitle,
                                       kMarkRead, {kMarkUnread});
  sheet->showInView(view());
}

void SystemMessageViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet,
                                                                       int buttonIndex) {
  const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
  // The button is told by its title, so Cancel or another dismissal ends here.
  if (title != kMarkRead && title != kMarkUnread) return;
  // Collected now rather than when the sheet opened. If a page arrived in between, edit mode has
  // ended and its selection is gone, so the list comes out empty and nothing is sent.
  auto ids = batchIds();
  if (ids.empty() || isBatchInFlight()) return;
  sendBatch(title == kMarkRead ? Batch::markRead : Batch::markUnread, std::move(ids));
}

void SystemMessageViewController::deleteClick() {
  if (isBatchInFlight()) return;
  // With select-all, the table's selection is select-all's own, not rows chosen one by one.
  const auto selected = selectNum_ ? 0 : listView_->indexPathsForSelectedRows().size();
  // The ids are fixed when the question is asked, so a page arriving behind the alert cannot
  // change what the confirmation deletes.
  alertIds_ = batchIds();
  std::string message;
  // Three rows chosen one by one put the number 3 into the question, while select-all asks about
  // all messages without a number. With nothing chosen the text stays empty and leads to the
  // notice below.
  if (!selectNum_ && selected > 0) {
    message = "确定要删除" + std::to_string(selected) + "条信息吗？";
  } else if (selectNum_ && !alertIds_.empty()) {
    message = "确定要删除全部信息吗？";
  }
  if (message.empty() || alertIds_.empty()) {
    ui::MessageHUD::showErrorWithStatus(kNothingToDelete);
    return;
  }
  deleteAlert_ = ui::AlertView::create(kDeleteTitle, message, sharedFromThisAs<SystemMessageViewController>(),
                                       std::nullopt, {kConfirm, kCancelTitle});
  deleteAlert_->show();
}

void SystemMessageViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  if (&alertView != deleteAlert_.get()) return;
  // The member is emptied so that a repeated report is ignored, and the local pointer keeps the
  // alert alive while its button title is read.
  auto keep = std::exchange(deleteAlert_, nullptr);
  if (alertView.buttonTitleAtIndex(buttonIndex) != kConfirm || isBatchInFlight()) return;
  listView_->setUserInteractionEnabled(true);
  // Moves the ids out, so alertIds_ is empty again before the request starts. After Cancel they
  // stay behind, and the next deleteClick overwrites them.
  sendBatch(Batch::deleteRows, std::exchange(alertIds_, {}));
}

// One path for the three batch actions, which differ in the "OPT" code and in how batchAnswered
// applies the result.
void SystemMessageViewController::sendBatch(Batch batch, std::vector<std::int64_t> ids) {
  const char* opt = batch == Batch::deleteRows ? kDeleteOpt
                    : batch == Batch::markRead ? kMarkReadOpt
                                               : kMarkUnreadOpt;
  std::weak_ptr<SystemMessageViewController> weak = sharedFromThisAs<SystemMessageViewController>();
  // Run on every outcome: it enables both buttons and hands back the screen, or null when the
  // screen is gone.
  const auto done = [weak]() -> std::shared_ptr<SystemMessageViewController> {
    auto s = weak.lock();
    if (!s) return nullptr;
    s->markBtn_->setEnabled(true);
    s->deleteBtn_->setEnabled(true);
    return s;
  };
  // Must come before the send, which can report a missing network before it returns; done would
  // then have run already, and the buttons would stay disabled.
  markBtn_->setEnabled(false);
  deleteBtn_->setEnabled(false);
  // The answered handler keeps its own copy of the ids, because the selection and the rows may
  // have changed by the time the answer comes.
  batchCall_ =
      ServiceCall::send({{"OPT", opt}, {"id", UserInfoHolder::userInfo()->userId()}, {"ids", joinedIds(ids)}},
                        {.answered =
                             [done, batch, ids](const Json& answer) {
                               if (auto s = done()) s->batchAnswered(batch, ids, answer);
                             },
                         .failed = [done] { done(); },
                         .unreachable =
                             [done] {
                               done();
                               ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
                             }});
}

void SystemMessageViewController::batchAnswered(Batch batch, const std::vector<std::int64_t>& ids,
                                                const Json& answer) {
  // A refusal leaves edit mode and the selection as they are, so the same batch can be tried
  // again.
  if (!ServerReply::isSuccess(answer)) {
    showRefusal(answer);
    return;
  }
  // The set gives a quick lookup while the whole list is walked, and it folds repeated ids into
  // one.
  const std::set<std::int64_t> named(ids.begin(), ids.end());
  if (batch == Batch::deleteRows) {
    removeRowsWithIds(named, ui::TableViewRowAnimation::automatic);
  } else {
    for (auto& box : dataArrays_)
      if (box.messageId && named.contains(*box.messageId))
        box.status = batch == Batch::markRead ? MessageBox::kRead : MessageBox::kUnread;
  }
  // Ends the mode after the rows have been changed. Its own reload is skipped when edit mode was
  // already over, so the one that follows is still needed.
  leaveEditMode(false);
  listView_->reloadData();
  ui::MessageHUD::showSuccessWithStatus(base::textOf(answer, "msg"));
  // A delete needs no delayed reload: removeRowsWithIds has already taken the rows out and told
  // the pager where to go on.
  if (batch == Batch::deleteRows) return;
  // The server's own read states replace the local ones a moment later.
  std::weak_ptr<SystemMessageViewController> weak = sharedFromThisAs<SystemMessageViewController>();
  reloadTimer_ = base::RunLoop::main().schedule(kReloadAfterMark, false, [weak] {
    if (auto s = weak.lock()) s->pagedList_->headerRereshing();
  });
}

// Used by the batch delete and by the delete of a single row. Ids that are no longer in the list
// are ignored, and if none is left, neither the pager nor the table is touched.
void SystemMessageViewController::removeRowsWithIds(const std::set<std::int64_t>& ids,
                                                    ui::TableViewRowAnimation animation) {
  // The row numbers are collected before anything is erased, since the table needs them as they
  // were. They come in ascending order, so the first one lies on the lowest page affected. With
  // ten rows a page, removing rows 12 and 25 asks again from page 2.
  std::vector<ui::IndexPath> gone;
  for (std::size_t i = 0; i < dataArrays_.size(); ++i) {
    const auto& id = dataArrays_[i].messageId;
    if (id && ids.contains(*id)) gone.push_back({0, static_cast<int>(i)});
  }
  if (gone.empty()) return;
  // The server's list has moved up under the deleted messages: the next pull-up asks again for the page
  // that held the first of them, so none of the messages that moved onto a page already taken is lost.
  pagedList_->askAgainFrom(dataArrays_[static_cast<std::size_t>(gone.front().row)].page);
  std::erase_if(dataArrays_,
                [&](const MessageBox& box) { return box.messageId && ids.contains(*box.messageId); });
  // The data has to shrink first: the table reads its row count from dataArrays_, and that count
  // must match the rows it is told to remove.
  listView_->deleteRowsAtIndexPathsWithRowAnimation(gone, animation);
  if (!dataArrays_.empty()) {
    showPlaceholderWhenEmpty();
    return;
  }
  // The rows taken are gone, not the box: what the server still holds past them comes with its first
  // page, and "暂无记录" shows only when that page is empty.
  navigationItem()->setRightBarButtonItem(nullptr);
  // With no rows left to pull up from, the list starts over at the first page.
  updateTable();
}

void SystemMessageViewController::showRefusal(const Json& answer) {
  ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
}

// Holds the single-message calls, of which several may be under way together; dropping one would
// cancel it. Finished calls are swept out here, on the next use, and not from inside their own
// handlers.
std::vector<std::shared_ptr<ServiceCall>>& SystemMessageViewController::liveCalls() {
  std::erase_if(calls_, [](const auto& call) { return call->isFinished(); });
  return calls_;
}

int SystemMessageViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArrays_.size());
}

std::shared_ptr<ui::TableViewCell> SystemMessageViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
  // another type; a new cell is made in either case.
  auto cell = std::dynamic_pointer_cast<MessageBoxCell>(
      tableView->dequeueReusableCellWithIdentifier(MessageBoxCell::kReuseIdentifier));
  if (!cell)
    cell =
        std::make_shared<MessageBoxCell>(ui::TableViewCellStyle::subtitle, MessageBoxCell::kReuseIdentifier);
  cell->setSeparatorInset(ui::EdgeInsets{0, 30, 0, 0});
  // A row outside the list still gets a cell, just without content.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArrays_.size()))
    cell->fillCellWithObject(dataArrays_[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

double SystemMessageViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                     const ui::IndexPath&) {
  return MessageBoxCell::kHeight;
}

void SystemMessageViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArrays_.size())) return;
  // While editing, a tap chooses the row and opens nothing. The table itself remembers the choice,
  // and batchIds reads it from there.
  if (editStatus_) {
    showActiveButtons(true);
    return;
  }
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // Rows leave the list only when the server has deleted them, so the row's place is the message's
  // position in the server's list.
  auto detail = SMDetailViewController::create();
  // Rows count from 0 and positions from 1, so the top row opens message 1.
  detail->setIndex(indexPath.row + 1);
  if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
  auto& box = dataArrays_[static_cast<std::size_t>(indexPath.row)];
  // Shown as read at once, without waiting for the server. The reference stays valid across the
  // reload, which redraws the table but does not change dataArrays_.
  box.status = MessageBox::kRead;
  listView_->reloadData();
  // A message without an id still opens by position, but there is nothing to name in a mark
  // request.
  if (!box.messageId) return;
  // Goes into liveCalls rather than batchCall_, so opening a message does not replace a batch
  // under way. A refusal shows its text and leaves the row marked as read.
  liveCalls().push_back(ServiceCall::send(
      {{"OPT", kMarkReadOpt},
       {"id", UserInfoHolder::userInfo()->userId()},
       {"ids", std::to_string(*box.messageId)}},
      {.answered =
           [](const Json& answer) {
             if (!ServerReply::isSuccess(answer)) showRefusal(answer);
           },
       .failed = {},
       .unreachable = [] { ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork); }}));
}

bool SystemMessageViewController::tableViewCanEditRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                 const ui::IndexPath&) {
  return true;
}

ui::TableViewCellEditingStyle SystemMessageViewController::tableViewEditingStyleForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>&, const ui::IndexPath&) {
  return selectEditingStyle_;
}

void SystemMessageViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>&, ui::TableViewCellEditingStyle style,
    const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::deleteStyle) return;
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArrays_.size())) return;
  // Copied out of the row, because the row may be gone or elsewhere when the answer comes.
  const auto id = dataArrays_[static_cast<std::size_t>(indexPath.row)].messageId;
  // A second delete of a message whose first is still unanswered is dropped, while other messages
  // can be deleted meanwhile.
  if (!id || deletesInFlight_.contains(*id)) return;
  // Entered before the send, since a missing network is reported from inside it. Entered
  // afterwards, the id would remain in the set and block later deletes of this message.
  deletesInFlight_.insert(*id);
  std::weak_ptr<SystemMessageViewController> weak = sharedFromThisAs<SystemMessageViewController>();
  const std::int64_t messageId = *id;
  // Takes the id out of the set on every outcome, so that a delete which failed can be tried
  // again.
  const auto done = [weak, messageId] {
    auto s = weak.lock();
    if (s) s->deletesInFlight_.erase(messageId);
    return s;
  };
  liveCalls().push_back(ServiceCall::send(
      {{"OPT", kDeleteOpt}, {"id", UserInfoHolder::userInfo()->userId()}, {"ids", std::to_string(messageId)}},
      {.answered =
           [done, messageId](const Json& answer) {
             auto s = done();
             if (!s) return;
             if (!ServerReply::isSuccess(answer)) {
               showRefusal(answer);
               return;
             }
             // The row is found again by its id, so it does not matter if a reload has moved it.
             // If it is no longer listed, nothing is removed.
             s->removeRowsWithIds({messageId}, ui::TableViewRowAnimation::fade);
             s->leaveEditMode(false);
             ui::MessageHUD::showSuccessWithStatus(base::textOf(answer, "msg"));
           },
       .failed = [done] { done(); },
       .unreachable =
           [done] {
             done();
             ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
           }}));
}
