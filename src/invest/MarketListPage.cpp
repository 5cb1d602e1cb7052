#include "invest/MarketListPage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "invest/RowText.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/TableView.h"

namespace {

const ui::Color kBand = ui::Color::rgb255(245, 240, 236);

}  // namespace

void MarketListPage::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  initView();
}

void MarketListPage::initView() {
  std::weak_ptr<MarketListPage> weak = sharedFromThisAs<MarketListPage>();
  pagedList_ = PagedList::create({{"OPT", opt_}}, [weak](const Json& answer, long page) {
    auto self = weak.lock();
    if (!self) return false;
    // A null list brings nothing: what is shown stays as it is.
    if (answer.contains("list") && answer["list"].is_null()) return false;
    self->takeItems(base::listOf(answer, "list"), answer, page == 1);
    self->tableView()->reloadData();
    return true;
  });
  pagedList_->attachToScrollView(tableView());
}

void MarketListPage::headerRereshing() {
  if (pagedList_) pagedList_->headerRereshing();
}

void MarketListPage::footerRereshing() {
  if (pagedList_) pagedList_->footerRereshing();
}

void MarketListPage::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  if (!backView_) {
    makeCover();
  } else {
    backView_->removeFromSuperview();
  }
}

void MarketListPage::makeCover() {
  backView_ = ui::View::create(view()->bounds());
  backView_->setBackgroundColor(ui::Color::whiteColor());
}

int MarketListPage::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return itemCount();
}

int MarketListPage::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 1;
}

double MarketListPage::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return kSectionBand;
}

std::shared_ptr<ui::View> MarketListPage::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  auto band = ui::View::create(ui::Rect(0, 0, view()->bounds().width(), kSectionBand));
  band->setBackgroundColor(kBand);
  return band;
}

double MarketListPage::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&, int section) {
  return section == itemCount() - 1 ? kFooterHeight : 0;
}

std::shared_ptr<ui::View> MarketListPage::tableViewViewForFooterInSection(
    const std::shared_ptr<ui::TableView>&, int section) {
  if (section != itemCount() - 1) return nullptr;
  return membershipFooter(view()->bounds().width());
}

std::shared_ptr<ui::View> MarketListPage::membershipFooter(double width) {
  const double w = RowText::titleFont(kMembershipLine, 14);
  auto icon = ui::ImageView::create(ui::Image::named("invest_money@2x"));
  icon->setFrame(ui::Rect((width - (w + 5 + 16)) / 2, 15, 16, 18));
  auto line = ui::Label::create(ui::Rect(icon->frame().maxX() + 5, icon->frame().minY(), w, 14));
  line->setText(kMembershipLine);
  line->setTextColor(ui::Color::rgb255(176, 176, 176));
  line->setFont(ui::Font::systemFontOfSize(14));
  auto footer = ui::View::create(ui::Rect(0, 0, width, kFooterHeight));
  footer->setBackgroundColor(kBand);
  footer->addSubview(icon);
  footer->addSubview(line);
  return footer;
}

void MarketListPage::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                      const ui::IndexPath& indexPath) {
  if (indexPath.section < 0 || indexPath.section >= itemCount()) return;
  auto detail = detailForItem(indexPath.section);
  if (!detail) return;
  // A page whose view was added after its container appeared has not heard its own appearance yet.
  if (!backView_) makeCover();
  // The cover lies over what is on screen now. The list's bounds of its first appearance are no guide:
  // the first load's strip still held the list down then, and a cover laid there left the lower rows
  // open to a second tap that opened a second product.
  backView_->setFrame(view()->bounds());
  view()->addSubview(backView_);
  std::weak_ptr<MarketListPage> weak = sharedFromThisAs<MarketListPage>();
  base::RunLoop::main().after(kDetailDelay, [weak, detail] {
    if (auto self = weak.lock()) self->showDetailView(detail);
  });
}

void MarketListPage::showDetailView(const std::shared_ptr<ui::ViewController>& detail) {
  detail->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
}

void MarketListPage::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // A plain table pins its section bands under the top edge; the inset lets them scroll away instead.
  // Only the top is touched, and not while a strip holds its own share of the inset, which it gives
  // back when it ends.
  auto header = ui::RefreshHeader::headerOf(scrollView);
  auto footer = ui::RefreshFooter::footerOf(scrollView);
  if ((header && header->isRefreshing()) || (footer && footer->isRefreshing())) return;
  const double y = scrollView->contentOffset().y;
  if (y < 0) return;
  ui::EdgeInsets inset = scrollView->contentInset();
  inset.top = -std::min(y, kSectionBand);
  if (inset != scrollView->contentInset()) scrollView->setContentInset(inset);
}
