/*
 * Loads one listing over the network and lays it out as three paged tabs with a red line under the
 * chosen one. Nothing but the navigation bar and background exists until the information answer
 * arrives; that answer builds the tabs, fills the first two pages and asks for the records, which
 * fill the third. Taps and swipes share `selectTab` for the button's state, while each moves the
 * line itself. The id and the starting tab must therefore be set before the view loads and the
 * answer comes.
 */
#include "invest/FinancialAllViewController.h"

#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/CrrditorModel.h"
#include "invest/FinancialFirstViewController.h"
#include "invest/FinancialModel.h"
#include "invest/FinancialOtherViewController.h"
#include "invest/FinancialThreeViewController.h"
#include "invest/FinancialTwoViewController.h"
#include "invest/InvestCommon.h"
#include "invest/companyInfoModel.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

constexpr double kTabAnimation = 0.25;
const ui::Color kBrandRed = ui::Color::rgb255(191, 46, 46);

double screenWidth() {
  return ui::Screen::main().bounds().width();
}

}  // namespace

FinancialAllViewController::~FinancialAllViewController() {
  if (requestClient_) requestClient_->cancel();
}

std::shared_ptr<FinancialAllViewController> FinancialAllViewController::create() {
  return ui::ViewController::make<FinancialAllViewController>();
}

void FinancialAllViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::none);
  setAutomaticallyAdjustsScrollViewInsets(true);
  initNVC();
  requesData();
  // The title given by whoever opened the screen stands in the bar unless an answer read as a
  // `FinancialModel` replaces it.
  navigationItem()->setTitle(title());
}

void FinancialAllViewController::initNVC() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto self = sharedFromThisAs<FinancialAllViewController>();
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &FinancialAllViewController::back),
                    ui::BarButtonItem::Style::done));
}

void FinancialAllViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Both requests go out through here and differ only in `OPT`; the listing's id travels as decimal
// text in `borrowId`.
void FinancialAllViewController::send(const char* opt) {
  InvestCommon::send(requestClient_, sharedFromThisAs<FinancialAllViewController>(),
                     {{"OPT", opt}, {"borrowId", std::to_string(id_)}});
}

void FinancialAllViewController::requesData() {
  send("4002");
}

void FinancialAllViewController::getLastData() {
  send("4003");
}

void FinancialAllViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // The progress display is taken down before the answer is looked at, so it goes on the failure
  // path as well.
  HudShortcuts::hideHUDForView(view());
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  // The tests run from the most telling key down: `borrowTitle` marks the information answer, even
  // if it also held a `list`; `list` alone marks the records, and whatever is left is read as the
  // listing itself.
  if (object.contains("borrowTitle")) {
    // Must be set before `createUI`, which reads it to choose the first page. Without `user_type`
    // it becomes a null value, not what an earlier answer left.
    number_ = object.contains("user_type") ? object["user_type"] : Json();
    auto borrower = CrrditorModel::initWithDic(object);
    createUI();
    // `createUI` makes exactly one of `VC0_` and `VC1_`, so the other branch can use `VC1_`
    // unchecked. On a repeated answer `createUI` returns early and the page first made is filled
    // again.
    if (VC0_) {
      auto company = companyInfoModel::initWithDic(base::objectOf(object, "companyInfo"));
      // The licence number stands beside the company in the answer; without it the row stays empty.
      company->setBusiCode(object.contains("busiCode") ? object["busiCode"] : Json());
      VC0_->setInfoModel(*company);
      VC0_->setModel(*borrower);
    } else {
      VC1_->setModel(*borrower);
    }
    VC2_->setArray(base::listOf(object, "riskList"));
    // Asked for only once the tabs are built, so that `VC3_` is there to take the records when
    // they come.
    getLastData();
  } else if (object.contains("list")) {
    // Only the first records answer fills the page: the tabs are built once and the records once.
    if (VC3_ && !VC3_->tableView()) VC3_->setArray(base::listOf(object, "list"));
  } else {
    model_ = FinancialModel::initWithDic(object);
    navigationItem()->setTitle(model_->title());
  }
}

void FinancialAllViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  InvestCommon::endWithFailure(view(), error);
}

void FinancialAllViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
}

void FinancialAllViewController::createUI() {
  // A second information answer would build a second set of tabs over the first.
  if (finScrollView_) return;
  setEdgesForExtendedLayout(ui::RectEdge::none);
  const double w = screenWidth();
  auto self = sharedFromThisAs<FinancialAllViewController>();
  static const char* const kTitles[] = {"项目详情", "风控措施", "投资记录"};
  for (int i = 0; i < 3; ++i) {
    // On a 320-point screen each button is about 106.7 points wide, and the three start at 0,
    // 106.7 and 213.3.
    auto button = ui::Button::create(ui::Rect(i * w / 3, 0, w / 3, 44));
    button->setIsChoice(true);
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setTitleForState(kTitles[i], ui::ControlState::normal);
    button->setTitleColorForState(ui::Color::grayColor(), ui::ControlState::normal);
    button->setTitleColorForState(kBrandRed, ui::ControlState::selected);
    // The tags run from 100 to 102. Starting well above zero keeps them apart from views that were
    // never given a tag, since `selectTab` looks the buttons up by tag in the whole view.
    button->setTag(kFirstTabTag + i);
    button->addTarget(self, &FinancialAllViewController::changeVC, ui::ControlEvents::touchUpInside);
    if (i == cont_) {
      button->setSelected(true);
      chagneBut_ = button;
    }
    view()->addSubview(button);
  }
  auto separator = ui::View::create(ui::Rect(0, 44, w, 1));
  separator->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
  view()->addSubview(separator);
  lineView_ = ui::View::create(ui::Rect(w / 3 * cont_, 43, w / 3, 2));
  lineView_->setBackgroundColor(kBrandRed);
  view()->addSubview(lineView_);

  // The paging area ends at the bottom of the screen's view, so each page is wholly visible.
  finScrollView_ = ui::ScrollView::create(ui::Rect(0, 45, w, view()->bounds().height() - 45));
  finScrollView_->setBounces(false);
  finScrollView_->setDelegate(self);
  // Three screen widths, one for each page; the height equals the visible height, so this view
  // scrolls sideways only.
  finScrollView_->setContentSize(ui::Size{3 * w, finScrollView_->frame().height()});
  finScrollView_->setShowsHorizontalScrollIndicator(false);
  finScrollView_->setShowsVerticalScrollIndicator(false);
  finScrollView_->setPagingEnabled(true);
  view()->addSubview(finScrollView_);

  // Only a number equal to 1 brings the company page; a missing value or one of another type
  // brings the personal borrower's page.
  if (number_.is_number() && base::doubleValue(number_) == 1) {
    VC0_ = ui::ViewController::make<FinancialOtherViewController>();
    placePage(VC0_, 0);
  } else {
    VC1_ = ui::ViewController::make<FinancialFirstViewController>();
    placePage(VC1_, 0);
  }
  VC2_ = ui::ViewController::make<FinancialTwoViewController>();
  placePage(VC2_, 1);
  VC3_ = ui::ViewController::make<FinancialThreeViewController>();
  placePage(VC3_, 2);
  // Comes after the pages are placed and brings the starting tab into view: with `cont_` 2 and a
  // width of 320 the offset is 640.
  finScrollView_->setContentOffsetAnimated(ui::Point{w * cont_, 0}, true);
}

// Needs `finScrollView_`, whose height the page takes. The page becomes a child before its view is
// added and is told of the move last, as view controller containment expects. Index 2 at a width
// of 320 lands at x = 640.
void FinancialAllViewController::placePage(const std::shared_ptr<ui::ViewController>& page, int index) {
  addChildViewController(page);
  const double w = screenWidth();
  page->view()->setFrame(ui::Rect(index * w, 0, w, finScrollView_->frame().height()));
  finScrollView_->addSubview(page->view());
  page->didMoveToParentViewController(this);
}

// Changes only which button looks selected. An index without a button leaves `chagneBut_` null,
// which the next call allows for.
void FinancialAllViewController::selectTab(int index) {
  if (chagneBut_) chagneBut_->setSelected(false);
  chagneBut_ = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(kFirstTabTag + index));
  if (chagneBut_) chagneBut_->setSelected(true);
}

void FinancialAllViewController::changeVC(ui::Button& sender) {
  const int index = sender.tag() - kFirstTabTag;
  if (index < 0 || index > 2) return;
  selectTab(index);
  const double w = screenWidth();
  auto self = sharedFromThisAs<FinancialAllViewController>();
  // The offset and the line move in one animation so they arrive together. The block holds the
  // screen by shared pointer, so its members are still there when it runs.
  ui::View::animate(kTabAnimation, [self, index, w] {
    self->finScrollView_->setContentOffset(ui::Point{w * index, 0});
    auto frame = self->lineView_->frame();
    frame.origin.x = w / 3 * index;
    self->lineView_->setFrame(frame);
  });
}

void FinancialAllViewController::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView != finScrollView_ || !lineView_) return;
  const double x = scrollView->contentOffset().x;
  const double w = screenWidth();
  // The ranges overlap on purpose: the later test wins, so the tab follows the page that covers most.
  int tab = -1;
  // At a width of 320, an offset of 200 passes the first two tests and gives tab 1; 500 passes the
  // last two and gives tab 2. An offset of exactly 0 passes none, so the tab already chosen stays.
  if (x > 0 && x < w) tab = 0;
  if (x > w / 2 && x < 2 * w) tab = 1;
  if (x > 3 * w / 2 && x < 3 * w) tab = 2;
  if (tab < 0) return;
  selectTab(tab);
  // Copying the pointer lets the animation hold the line alone and not the whole screen.
  auto line = lineView_;
  ui::View::animate(kTabAnimation, [line, tab, w] {
    auto frame = line->frame();
    frame.origin.x = w / 3 * tab;
    line->setFrame(frame);
  });
}
