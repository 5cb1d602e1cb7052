/*
 * Runs a page whose content comes from one request. Loading the view builds the table and its
 * header, then attaches a refresh header that starts the first load; pull-downs and the token
 * notification end in the same initData. The answer refills the product models and the two banner
 * lists, rebuilds the totals strip and reloads the table. Row and banner taps index into those
 * lists, so lists and screen content have to change together. Leaving the page cancels the
 * request; each appearance resets the timeout count and lifts the white cover laid down before a
 * detail is pushed.
 */
#include "invest/HomeViewController.h"

#include "core/api/ServerAddress.h"
#include "core/widgets/QRCodeReaderView.h"
#include "invest/HomeTableViewCell1.h"
#include "invest/InvestCommon.h"
#include "invest/RowText.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/QRCodeReader.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/AdViewController.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"

namespace {

const ui::Color kBackground = ui::Color::rgb255(245, 240, 236);

// Frames given on the 320 × 568 design, scaled only on screens taller than 480 points.
ui::Rect designRect(double x, double y, double w, double h) {
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  // Each axis scales by its own factor: (0, 0, 320, 5) on a 375 × 667 screen becomes 375 wide and
  // 5 * 667 / 568, about 5.87, high. At a height of 480 or less the design numbers are used
  // unchanged.
  if (sh <= 480) return ui::Rect(x, y, w, h);
  return ui::Rect(x * sw / 320, y * sh / 568, w * sw / 320, h * sh / 568);
}

}  // namespace

HomeViewController::~HomeViewController() {
  // Nobody is left to take the answer.
  if (requestClient_) requestClient_->cancel();
}

void HomeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The page keeps the observer as a member, so the handler holds the page weakly; a strong
  // pointer here would make the page own itself through its own observer.
  std::weak_ptr<HomeViewController> weak = self();
  tokenObserver_ = base::NotificationCenter::defaultCenter().observe("tokenUpdate", [weak](const auto&) {
    if (auto page = weak.lock()) page->loadData();
  });
  initNav();
  imageArray_.clear();
  urlArray_.clear();
  arrayData_.clear();
  data_ = Json::object();
  view()->setBackgroundColor(kBackground);
  // setView comes first because it builds the header and the table; initView then hangs the
  // refresh header on that table and starts loading.
  setView();
  initView();
}

void HomeViewController::initNav() {
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
}

std::shared_ptr<ui::TableView> HomeViewController::tableView() {
  // Built on first use and added to the page's view at that moment, so the first caller decides
  // where the table lands among the subviews. Later calls return the same table.
  if (!tableView_) {
    const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
    tableView_ = ui::TableView::create(ui::Rect(0, 0, sw, sh - 64 - 44));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    tableView_->setBackgroundColor(kBackground);
    tableView_->setDataSource(self());
    tableView_->setDelegate(self());
    view()->addSubview(tableView_);
  }
  return tableView_;
}

void HomeViewController::setView() {
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  // The header's height is the banner plus the strip: 150 + 26 = 176 parts of 568. A change to one
  // of these heights has to be carried into the others, or the strip is cut off or a gap opens.
  tableHeader_ = ui::View::create(ui::Rect(0, 0, sw, sh * 176 / 568));
  tableHeader_->setUserInteractionEnabled(true);
  adScrollView_ = JLAdPageView::initPageViewFrame(ui::Rect(0, 0, sw, sh * 150 / 568));
  adScrollView_->setIsRemoteImage(true);
  adScrollView_->setDelegate(self());
  // The banner needs its parent before the strip is built, since the strip is added to the
  // banner's superview and would otherwise end up in no view.
  tableHeader_->addSubview(adScrollView_);
  // Zero totals hold the strip's place until the first answer brings the real ones.
  initDollarScrollViewWithTitleArray({"为客户累计赚取的收益 0 元", "累计交易成功投资金额 0 元"});
  tableView()->setTableHeaderView(tableHeader_);
  tableView()->registerClassForCellReuseIdentifier<HomeTableViewCell1>(HomeTableViewCell1::kReuseIdentifier);
}

void HomeViewController::initView() {
  // The first load is started through the refresh header and not by a direct call to initData, so
  // the user sees the same indicator as on a pull-down.
  ui::RefreshHeader::addToScrollViewWithTargetAction(tableView(), self(),
                                                     &HomeViewController::headerRereshing)
      ->beginRefreshing();
}

void HomeViewController::initData() {
  // One client serves all loads of this page. Keeping it in a member is what lets
  // viewWillDisappear and the destructor cancel a running request.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(self());
  }
  requestClient_->requestGetWithParameters("/app/services", {{"OPT", "6002"}});
}

void HomeViewController::hiddenRefreshView() {
  // Success, failure and a missing network all pass through here, so the indicator does not keep
  // turning after a load has ended. A table without a refresh header, or with a hidden one, is
  // left as it is.
  if (auto header = ui::RefreshHeader::headerOf(tableView()); header && !header->isHidden()) {
    header->endRefreshing();
  }
}

void HomeViewController::initDollarScrollViewWithTitleArray(const std::vector<std::string>& titles) {
  // The strip is replaced as a whole for new titles. The old one has to leave its parent first, or
  // each answer would stack another strip over the last.
  if (dollarScrollView_) dollarScrollView_->removeFromSuperview();
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  // The strip starts at the banner's lower edge: on a 568-point screen the banner covers 0 to 150
  // and the strip 150 to 176.
  const ui::Rect frame(0, adScrollView_->frame().maxY(), sw, sh * 26 / 568);
  std::vector<KLVInfiniteScrollView::Item> items(titles.begin(), titles.end());
  dollarScrollView_ =
      KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(frame, self(), items);
  dollarScrollView_->setTitleArray(titles);
  dollarScrollView_->setScrollTimeInterval(3);
  dollarScrollView_->setAutoScrollToNextPage(true);
  dollarScrollView_->setScrollDirection(1);
  dollarScrollView_->setReverseDirection(false);
  if (auto parent = adScrollView_->superview()) parent->addSubview(dollarScrollView_);
}

void HomeViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Counting starts again on each appearance, so the timeout alert can show once per visit to the
  // page.
  network_ = 0;
  // The first appearance prepares the cover without showing it. Later ones take it off again,
  // because a product tap lays it over the page and it stays there while the detail is open.
  if (!backView_) {
    backView_ = ui::View::create(view()->bounds());
    backView_->setBackgroundColor(ui::Color::whiteColor());
  } else {
    backView_->removeFromSuperview();
  }
}

void HomeViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (requestClient_) requestClient_->cancel();
}

int HomeViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int HomeViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(arrayData_.size());
}

std::shared_ptr<ui::TableViewCell> HomeViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<HomeTableViewCell1>(tableView->dequeueReusableCellWithIdentifierForIndexPath(
          HomeTableViewCell1::kReuseIdentifier, indexPath));
  // A row outside the list gets its dequeued cell back unconfigured; without the check the index
  // would read past the vector.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(arrayData_.size())) {
    cell->configCellWithModel(arrayData_[indexPath.row]);
  }
  return cell;
}

double HomeViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                            const ui::IndexPath&) {
  // Scaled on short screens too, unlike designRect: 278 parts give about 235 points at a height of
  // 480 and 278 at 568.
  return RowText::screenHeight() * 278 / 568;
}

std::shared_ptr<ui::View> HomeViewController::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  auto band = ui::View::create(designRect(0, 0, 320, 5));
  band->setBackgroundColor(kBackground);
  return band;
}

void HomeViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                          const ui::IndexPath& indexPath) {
  // Deselecting comes before the checks, so the highlight also goes from a row that opens nothing.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(arrayData_.size())) return;
  const FinancialCellModel& model = arrayData_[indexPath.row];
  // A product without an id cannot be opened: no detail is shown for a made-up one.
  if (model.bidsId.is_null() || model.ID == 0) return;
  // The id is copied into the detail's parameters now. The model is a reference into arrayData_,
  // which an answer arriving during the delay may clear, so the delayed step must not use it.
  auto detail = ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", model.ID}});
  if (backView_) view()->addSubview(backView_);
  std::weak_ptr<HomeViewController> weak = self();
  // The handler keeps the detail alive until it runs but holds the page weakly: if the page is
  // gone by then, nothing is pushed.
  base::RunLoop::main().after(kDetailDelay, [weak, detail] {
    if (auto page = weak.lock()) page->showDetailView(detail);
  });
}

void HomeViewController::showDetailView(const std::shared_ptr<ui::ViewController>& detail) {
  // Has to be set before the push, since the navigation controller reads it while pushing.
  detail->setHidesBottomBarWhenPushed(true);
  if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
}

void HomeViewController::didSelectPageViewWithNumber(int number) {
  // The number is the banner's position and is looked up in urlArray_, which runs parallel to the
  // pictures. An empty entry stands for a banner without a usable link and opens nothing.
  if (number < 0 || number >= static_cast<int>(urlArray_.size())) return;
  if (urlArray_[number].empty()) return;
  // A page given as a server path opens on the API's host; anything that is neither such a path nor an
  // http(s) address opens nothing.
  const std::string url = absoluteServerAddress(urlArray_[number]);
  if (url.empty()) return;
  auto page = ui::ViewController::make<AdViewController>();
  page->setUrl(url);
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(page), true);
}

void HomeViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  hiddenRefreshView();
  arrayData_.clear();
  data_ = object;
  for (const auto& item : base::listOf(data_, "bids")) {
    FinancialCellModel model;
    model.setValuesForKeysWithDictionary(item);
    // The mapping also receives the whole answer, so data_ has to be assigned before this loop.
    model.applyItemMapping(item, data_, false);
    arrayData_.push_back(std::move(model));
  }

  // Both lists are emptied together and each advertisement adds exactly one entry to each, even an
  // empty one. Skipping an entry in one list would make later banners open their neighbour's page.
  imageArray_.clear();
  urlArray_.clear();
  for (const auto& ad : base::listOf(data_, "homeAds")) {
    // Banner images are server paths on the API's host (or absolute http addresses); anything that
    // could point elsewhere loads nothing, and the banner keeps its place so the indexes stay equal.
    imageArray_.push_back(absoluteServerAddress(base::textOf(ad, "image_filename")));
    // The conditional yields a temporary Json, which the const reference keeps alive to the end of
    // this pass. A missing, null or non-text url becomes an empty string.
    const Json& url = ad.is_object() && ad.contains("url") ? ad["url"] : Json();
    urlArray_.push_back(url.is_string() ? url.get<std::string>() : std::string());
  }

  initDollarScrollViewWithTitleArray({"为客户累计赚取的收益 " + base::textOf(data_, "sumIncome") + " 元",
                                      "累计交易成功投资金额 " + base::textOf(data_, "sumInvest") + " 元"});
  adScrollView_->setImageArray(imageArray_);
  // The reload comes after arrayData_ is complete, because the row count and the cells are read
  // from it.
  tableView()->reloadData();
}

void HomeViewController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                     const std::shared_ptr<net::Task>&,
                                                                     const net::HttpError& error) {
  if (InvestCommon::isTimeout(error)) {
    // The first timeout since the page appeared raises the alert; a second makes the count 2 and
    // stays silent. Other errors just end the refreshing.
    ++network_;
    if (network_ == 1) InvestCommon::showTimeoutAlert();
  }
  hiddenRefreshView();
}

void HomeViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  hiddenRefreshView();
}

std::shared_ptr<services::QRCodeReaderViewController> HomeViewController::sharedReader() {
  // One reader is made on first use and kept for the life of the process, shared by every page of
  // this class. Its delegate is therefore set again before each presentation.
  static std::shared_ptr<services::QRCodeReaderViewController> reader;
  if (!reader) reader = services::QRCodeReaderViewController::create(QRCodeReaderView::create());
  return reader;
}

void HomeViewController::clikeRedEnvelope() {
  using services::AuthorizationStatus;
  using services::CaptureDevice;
  using services::MediaType;
  // A denied camera ends here with a hint to the settings; the other states go on to
  // presentReader, which checks for QR support itself.
  switch (CaptureDevice::authorizationStatusForMediaType(MediaType::video)) {
    case AuthorizationStatus::notDetermined:
      // The answer is not awaited: the reader itself asks again when it starts.
      CaptureDevice::requestAccessForMediaTypeCompletionHandler(MediaType::video, [](bool) {});
      break;
    case AuthorizationStatus::denied:
      ui::AlertView::create("提示", "请在设备的设置-隐私-相机中允许访问相机。", {}, "确定")->show();
      return;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::authorized:
      break;
  }
  presentReader();
}

void HomeViewController::presentReader() {
  if (!services::QRCodeReader::supportsMetadataObjectTypes({services::kMetadataObjectTypeQRCode})) {
    ui::AlertView::create("Error", "Reader not supported by the current device", {}, "OK")->show();
    return;
  }
  auto reader = sharedReader();
  reader->setDelegate(self());
  // The completion is left empty because results and cancelling reach the page through its
  // delegate methods.
  reader->setCompletionWithBlock([](const std::optional<std::string>&) {});
  presentViewControllerAnimatedCompletion(reader, true);
}

void HomeViewController::readerDidScanResult(services::QRCodeReaderViewController&, const std::string&) {
  // A scanned text has no use on this page yet.
}

void HomeViewController::readerDidCancel(services::QRCodeReaderViewController& reader) {
  reader.dismissViewControllerAnimatedCompletion(true);
}
