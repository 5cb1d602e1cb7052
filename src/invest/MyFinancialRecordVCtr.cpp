/*
 * Builds a row of titles over a sideways paging area and keeps the two in step. The child
 * controllers are the common base: their number sets the width of the content and of each title,
 * and their order ties a title's index to its page. setupChildVcs therefore has to run before the
 * scroll view and the titles are built, and the scroll view has to exist before addchildVcView can
 * put a page into it. After that, taps and swipes both go through titleBtnClick, and the end of a
 * scroll adds the page now in view.
 */
#include "invest/MyFinancialRecordVCtr.h"

#include "invest/InvestmentRecordPages.h"
#include "invest/RowText.h"
#include "invest/TitledPages.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
// Paired by position with the claim pages handed to the constructor.
constexpr const char* kClaimTitles[] = {"债权转让", "受让债权"};
// The lists are 64 points shorter than the paging area, which reaches below the screen by as much.
constexpr double kPageShortening = 64;

}  // namespace

void MyFinancialRecordVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setupChildVcs();
  initNavigationBar();
  setupScrollView();
  setupTitlesView();
  // No scroll has happened yet to bring in the first page, so it is added here.
  addchildVcView();
}

void MyFinancialRecordVCtr::setupChildVcs() {
  std::vector<std::pair<std::shared_ptr<ui::ViewController>, const char*>> pages = {
      {WaitMoneyVCtr::create(), "待放款"},
      {DoingMoneyVCtr::create(), "收款中"},
      {AlreadyMoneyVCtr::create(), "已收款"}};
  // Stops at the shorter of the two lists: one claim page makes four children in all, and a third
  // claim page would be left out for want of a title.
  for (std::size_t i = 0; i < claimPages_.size() && i < std::size(kClaimTitles); ++i)
    pages.emplace_back(claimPages_[i], kClaimTitles[i]);
  for (const auto& [page, title] : pages) {
    // Titled before setupTitlesView makes the buttons from these children.
    page->setTitle(title);
    addChildViewController(page);
    page->didMoveToParentViewController(this);
  }
}

void MyFinancialRecordVCtr::initNavigationBar() {
  setTitle("投资记录");
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto back = backArrowItem(ui::BarButtonItem::targetAction(sharedFromThisAs<MyFinancialRecordVCtr>(),
                                                            &MyFinancialRecordVCtr::butClick),
                            ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
}

void MyFinancialRecordVCtr::setupScrollView() {
  setAutomaticallyAdjustsScrollViewInsets(false);
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  auto scroll = ui::ScrollView::create(ui::Rect(0, kTitleBarHeight, sw, sh - kTitleBarHeight));
  scroll->setPagingEnabled(true);
  scroll->setDelegate(sharedFromThisAs<MyFinancialRecordVCtr>());
  // One screen width for each child: five pages on a 320-point screen make 1600. The height of 0
  // leaves nothing to scroll up or down.
  scroll->setContentSize(
      ui::Size{static_cast<double>(childViewControllers().size()) * scroll->frame().width(), 0});
  view()->addSubview(scroll);
  // Held weakly, since the view owns it as a subview; users have to lock it and allow for null.
  scrollView_ = scroll;
}

void MyFinancialRecordVCtr::setupTitlesView() {
  const double v = view()->bounds().width(), sw = RowText::screenWidth();
  auto titles = ui::View::create(ui::Rect(0, 0, v, kTitleBarHeight));
  titles->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(titles);

  const auto& children = childViewControllers();
  const double count = static_cast<double>(children.size());
  // The titles share the bar evenly: 320 points and five children give 64 each.
  const double w = titles->frame().width() / count;
  auto self = sharedFromThisAs<MyFinancialRecordVCtr>();
  titleButtons_ =
      TitledPages::titleButtons(children, w, kTitleBarHeight, ui::Color::rgb255(39, 39, 39), kRed);
  for (const auto& button : titleButtons_) {
    button->addTarget(self, &MyFinancialRecordVCtr::titleBtnClick, ui::ControlEvents::touchUpInside);
    titles->addSubview(button);
  }

  // The lowest half point of the bar, from 39.5 to 40.
  auto separator = ui::View::create(ui::Rect(0, kTitleBarHeight - 0.5, v, 0.5));
  separator->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  titles->addSubview(separator);

  // A fifth of the screen less its margins, whatever the number of pages: (320 - 10) / 5 = 62
  // points.
  littleScrollView_ = ui::View::create(ui::Rect(0, 0, (sw - 2 * 5) / 5, 2));
  littleScrollView_->setBackgroundColor(kRed);
  if (!titleButtons_.empty()) {
    auto first = titleButtons_.front();
    // The first title is marked by hand, as no tap has chosen it, and remembered so that the next
    // choice has a previous button to work from.
    first->setSelected(true);
    selectedTitleButton_ = first;
    first->titleLabel()->sizeToFit();
    // Centred at 39, the 2-point strip covers 38 to 40, the bottom edge of the bar.
    littleScrollView_->setCenter(ui::Point{first->center().x, kTitleBarHeight - 1});
  }
  // Added last, so that it lies over the buttons and the separator.
  titles->addSubview(littleScrollView_);
}

// Passes the same height as at the start, so the indicator keeps its line along the bar.
void MyFinancialRecordVCtr::titleBtnClick(ui::Button& button) {
  TitledPages::selectTitle(button, selectedTitleButton_, scrollView_.lock(), *littleScrollView_,
                           kTitleBarHeight - 1);
}

void MyFinancialRecordVCtr::addchildVcView() {
  if (auto scroll = scrollView_.lock())
    TitledPages::addChildView(*scroll, childViewControllers(), kPageShortening);
}

void MyFinancialRecordVCtr::butClick() {
  dismissViewControllerAnimatedCompletion(true, [] {});
}

// Comes after a scroll animated by code, not by a finger.
void MyFinancialRecordVCtr::scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>&) {
  addchildVcView();
}

// Comes after a swipe. The title has not followed yet, so the button of the page reached is
// handled as if tapped: index 2 selects the third title. An index without a button changes no
// title.
void MyFinancialRecordVCtr::scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) {
  const int index = TitledPages::currentIndex(*scrollView);
  if (index >= 0 && index < static_cast<int>(titleButtons_.size())) titleBtnClick(*titleButtons_[index]);
  addchildVcView();
}
