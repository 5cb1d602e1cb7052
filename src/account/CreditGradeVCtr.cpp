/*
 * Requests the user's credit points and shows them as a table of captions and values. Loading the
 * view fills the captions and sends the request; a successful answer fills dataArray_, and the
 * reload then reads the section and row counts from it, so the table has no rows before that.
 * Captions and values sit in two arrays of the same shape and are matched by section and row, so a
 * change to one needs the same change in the other.
 */
#include "account/CreditGradeVCtr.h"

#include "account/CreditGradeCell.h"
#include "account/MemberLook.h"
#include "core/api/ServerReply.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/TableView.h"

namespace {

constexpr double kScoreRowHeight = 60;
constexpr double kRowHeight = 45;
constexpr double kFooterHeight = 10;
// The section of the deductions, drawn in green.
constexpr int kDeductionSection = 2;

std::shared_ptr<ui::View> line(double y, double width) {
  auto view = ui::View::create(ui::Rect(0, y, width, 1));
  view->setBackgroundColor(MemberLook::thinLine());
  return view;
}

}  // namespace

std::shared_ptr<CreditGradeVCtr> CreditGradeVCtr::create() {
  return ui::ViewController::make<CreditGradeVCtr>();
}

void CreditGradeVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  initNavigationBar();
  tableView()->setTableFooterView(line(0, view()->bounds().width()));
  requestData();
}

void CreditGradeVCtr::initNavigationBar() {
  // The bar's handler holds the screen weakly, so a tap after the screen is gone does nothing and
  // the handler does not keep the screen alive.
  std::weak_ptr<CreditGradeVCtr> weak = sharedFromThisAs<CreditGradeVCtr>();
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(MemberLook::sandColor());
  tableView()->setBackgroundColor(MemberLook::sandColor());
  // One, four and one captions: the same shape and order as the values that the success handler
  // puts in dataArray_.
  textArray_ = {
      {"我的积分"}, {"审核材料积分", "正常还款积分", "成功借款积分", "成功还款积分"}, {"账单逾期扣分"}};
}

void CreditGradeVCtr::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
}

void CreditGradeVCtr::requestData() {
  // The login check comes before the loading message, so a refused load leaves no message that
  // would wait for an answer.
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(MemberLook::kLoginFirst);
    return;
  }
  HudShortcuts::showMessageToView(kLoadingText, view());
  InvestCommon::send(requestClient_, sharedFromThisAs<CreditGradeVCtr>(),
                     {{"OPT", kOpt}, {"id", MemberLook::currentUserId()}});
}

void CreditGradeVCtr::butClick() {
  // Keeps the screen alive until the method returns, even if dismissing it releases the last other
  // owner.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

int CreditGradeVCtr::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return static_cast<int>(dataArray_.size());
}

int CreditGradeVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int section) {
  if (section < 0 || section >= static_cast<int>(dataArray_.size())) return 0;
  return static_cast<int>(dataArray_[section].size());
}

std::shared_ptr<ui::TableViewCell> CreditGradeVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CreditGradeCell>(
      tableView->dequeueReusableCellWithIdentifier(CreditGradeCell::kReuseIdentifier));
  // Nothing to reuse, or a cell of another class under the same identifier, both end here with a
  // null pointer and lead to a new cell.
  if (!cell)
    cell = std::make_shared<CreditGradeCell>(ui::TableViewCellStyle::defaultStyle,
                                             CreditGradeCell::kReuseIdentifier);
  const auto s = static_cast<std::size_t>(indexPath.section);
  const auto r = static_cast<std::size_t>(indexPath.row);
  // The caption and the value come from separate arrays, so the position must lie within both
  // before either is read.
  if (s < dataArray_.size() && r < dataArray_[s].size() && s < textArray_.size() &&
      r < textArray_[s].size()) {
    cell->nameTitle()->setText(textArray_[s][r]);
    cell->account()->setText(dataArray_[s][r]);
  }
  // Colour and arrow are set on every call, because a reused cell may come from another section.
  // Hiding the arrow of the score row does not widen its value: the layout still counts the
  // image's width.
  cell->account()->setTextColor(indexPath.section == kDeductionSection ? ui::Color::greenColor()
                                                                       : MemberLook::brandRed());
  cell->iconImg()->setHidden(indexPath.section == 0);
  return cell;
}

double CreditGradeVCtr::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                         const ui::IndexPath& indexPath) {
  return indexPath.section == 0 ? kScoreRowHeight : kRowHeight;
}

double CreditGradeVCtr::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&,
                                                          int section) {
  // Sections 0 and 1 are followed by a 10 point gap, the deductions by 1 point without a view of
  // their own.
  return section < kDeductionSection ? kFooterHeight : 1;
}

std::shared_ptr<ui::View> CreditGradeVCtr::tableViewViewForFooterInSection(
    const std::shared_ptr<ui::TableView>& tableView, int section) {
  if (section >= kDeductionSection) return nullptr;
  const double width = tableView->bounds().width();
  auto footer = ui::View::create(ui::Rect(0, 0, width, kFooterHeight));
  // The lines mark the gap's upper and lower edges, at y 0 and at y 9 of its 10 points.
  footer->addSubview(line(0, width));
  footer->addSubview(line(kFooterHeight - 1, width));
  return footer;
}

void CreditGradeVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                      const std::shared_ptr<net::Task>&,
                                                                      const Json& object) {
  HudShortcuts::hideHUDForView(view());
  // A refused answer shows the server's message and leaves the model and the rows as they were.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  creditLevelModel_ = CreditLevel::CreditLevelWithDic(object);
  const auto& m = *creditLevelModel_;
  // Gives 1, 4 and 1 rows in the order of textArray_. A value the server left out is empty text
  // and still takes its row, so the later captions stay beside their own values.
  dataArray_ = {
      {m.creditScore}, {m.audit_score, m.repayment_score, m.loan_score, m.invest_score}, {m.overdue_score}};
  tableView()->reloadData();
}

void CreditGradeVCtr::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                  const std::shared_ptr<net::Task>&,
                                                                  const net::HttpError&) {
  HudShortcuts::hideHUDForView(view());
}

void CreditGradeVCtr::networkError() {
  InvestCommon::endWithoutNetwork(view());
}
