/*
 * Runs a page made of one summary request and two child record lists. Loading sends the request,
 * registers the children, and then builds the paging area and the title strip, whose sizes come
 * from the number of children. A tap on a title and a swipe of the pages both go through
 * titleBtnClick, which hands the chosen button, the paging area and the indicator to one shared
 * helper; when the movement ends, addchildVcView puts the shown child's view in place. The answer
 * fills the two figure boxes once, and success, failure and loss of network all take the loading
 * overlay down.
 */
#include "account/QuendalMoneyVCtr.h"

#include "account/MemberLook.h"
#include "account/QuendalRecordLists.h"
#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "invest/TitledPages.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"
#include "shell/ExplainWebVCtr.h"

namespace {

// Two rows of 45 and the one-point line between them make 91; the last point is left for the
// bottom border.
constexpr double kBoxHeight = 92;
constexpr double kRowHeight = 45;
// The lists stop short of the paging area's bottom by the height of a tab bar.
constexpr double kPageShortening = 49;
// The centre of the indicator, which is 2 high: it covers 38 to 40 and so ends flush with the
// strip's bottom edge.
constexpr double kIndicatorDrop = 39;

}  // namespace

std::shared_ptr<QuendalMoneyVCtr> QuendalMoneyVCtr::create() {
  return ui::ViewController::make<QuendalMoneyVCtr>();
}

QuendalMoneyVCtr::~QuendalMoneyVCtr() {
  // The client is null if the page was never loaded, hence the check.
  if (requestClient_) requestClient_->cancel();
}

void QuendalMoneyVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  requestData();
  // This must come before the two setups below: the paging area's content width and the width of a
  // title button are computed from childViewControllers().
  setupChildVcs();
  initNavigationBar();
  setupScrollView();
  setupTitlesView();
  // No scroll has ended yet to trigger this, so the first page's view is asked for here, once
  // scrollView_ exists.
  addchildVcView();
}

void QuendalMoneyVCtr::requestData() {
  // The overlay sits on the page, so it goes with the page whatever becomes of the answer.
  HudShortcuts::showMessageToView(kLoadingText, view());
  InvestCommon::send(requestClient_, sharedFromThisAs<QuendalMoneyVCtr>(),
                     {{"OPT", kOpt}, {"userId", MemberLook::currentUserId()}});
}

void QuendalMoneyVCtr::setupChildVcs() {
  // The order here fixes the order of titles and pages alike: a page's index is later used to pick
  // its button from titleButtons_.
  const std::vector<std::pair<std::shared_ptr<ui::ViewController>, const char*>> pages = {
      {OneTableVCtr::create(), kIncomeTitle}, {TwoTableVCtr::create(), kConsumptionTitle}};
  for (const auto& [page, title] : pages) {
    page->setTitle(title);
    addChildViewController(page);
    page->didMoveToParentViewController(this);
  }
}

void QuendalMoneyVCtr::initNavigationBar() {
  // A strong pointer in a closure kept by the page's own bar could keep the page alive after it is
  // closed.
  std::weak_ptr<QuendalMoneyVCtr> weak = sharedFromThisAs<QuendalMoneyVCtr>();
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(MemberLook::sandColor());
}

void QuendalMoneyVCtr::setupScrollView() {
  // The frames below are placed by hand, so an automatic inset for the bar would shift the lists.
  setAutomaticallyAdjustsScrollViewInsets(false);
  const ui::Size screen = ui::Screen::main().bounds().size;
  // 279 is kPagesTop plus 15; if kPagesTop changes, this number must change with it. A screen 667
  // high gives an area of 388.
  auto scroll = ui::ScrollView::create(ui::Rect(0, kPagesTop, screen.width, screen.height - 279));
  scroll->setPagingEnabled(true);
  scroll->setDelegate(sharedFromThisAs<QuendalMoneyVCtr>());
  // Two children on a screen 375 wide give a content width of 750; the zero height leaves nothing
  // to scroll vertically.
  scroll->setContentSize(
      ui::Size{static_cast<double>(childViewControllers().size()) * scroll->frame().width(), 0});
  view()->addSubview(scroll);
  scrollView_ = scroll;
}

void QuendalMoneyVCtr::setupTitlesView() {
  const double width = view()->bounds().width();
  const double screenWidth = ui::Screen::main().bounds().width();
  auto strip = ui::View::create(ui::Rect(0, kStripTop, width, kStripHeight));
  strip->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(strip);

  const auto& children = childViewControllers();
  // Used as a divisor below, so at least one child is needed; setupChildVcs adds two, which makes
  // each button 187.5 wide on a width of 375.
  const double count = static_cast<double>(children.size());
  auto self = sharedFromThisAs<QuendalMoneyVCtr>();
  titleButtons_ = TitledPages::titleButtons(children, width / count, kStripHeight, MemberLook::textColor(),
                                            MemberLook::brandRed());
  for (const auto& button : titleButtons_) {
    button->addTarget(self, &QuendalMoneyVCtr::titleBtnClick, ui::ControlEvents::touchUpInside);
    strip->addSubview(button);
  }

  auto line = ui::View::create(ui::Rect(0, kStripHeight - 0.5, width, 0.5));
  line->setBackgroundColor(MemberLook::thinLine());
  strip->addSubview(line);

  // Two points narrower than a button: (375 - 4) / 2 = 185.5 for two titles.
  littleScrollView_ = ui::View::create(ui::Rect(0, 0, (screenWidth - 2 * count) / count, 2));
  littleScrollView_->setBackgroundColor(MemberLook::brandRed());
  if (!titleButtons_.empty()) {
    const auto& first = titleButtons_.front();
    // The first title is marked directly instead of through titleBtnClick, since the paging area
    // already starts at its first page.
    first->setSelected(true);
    selectedTitleButton_ = first;
    littleScrollView_->setCenter(ui::Point{first->center().x, kIndicatorDrop});
  }
  strip->addSubview(littleScrollView_);
}

void QuendalMoneyVCtr::titleBtnClick(ui::Button& button) {
  TitledPages::selectTitle(button, selectedTitleButton_, scrollView_.lock(), *littleScrollView_,
                           kIndicatorDrop);
}

void QuendalMoneyVCtr::addchildVcView() {
  if (auto scroll = scrollView_.lock())
    TitledPages::addChildView(*scroll, childViewControllers(), kPageShortening);
}

// As in UIKit, this follows a scroll started by code, such as after a tap on a title; a swipe ends
// in the deceleration callback instead.
void QuendalMoneyVCtr::scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>&) {
  addchildVcView();
}

void QuendalMoneyVCtr::scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) {
  const int index = TitledPages::currentIndex(*scrollView);
  if (index >= 0 && index < static_cast<int>(titleButtons_.size())) titleBtnClick(*titleButtons_[index]);
  // The swipe has already brought the page into place, so the end of a further animation can't be
  // relied on to add the child.
  addchildVcView();
}

void QuendalMoneyVCtr::limitMoney() {
  auto page = ui::ViewController::make<ExplainWebVCtr>();
  page->setID("1054");
  page->setTitleName("规则说明");
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(page), true);
}

void QuendalMoneyVCtr::butClick() {
  hideOverlay();
  // Dismissal may release the last outside owner; this keeps the object alive until the method
  // returns.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void QuendalMoneyVCtr::hideOverlay() {
  HudShortcuts::hideHUDForView(view());
}

std::shared_ptr<ui::View> QuendalMoneyVCtr::figureBox(double y, const char* caption1,
                                                      const std::string& value1, const char* caption2,
                                                      const std::string& value2) {
  const double width = view()->bounds().width();
  // One point past each side, so only the top and bottom borders show.
  auto box = ui::View::create(ui::Rect(-1, y, width + 2, kBoxHeight));
  box->setBackgroundColor(ui::Color::whiteColor());
  box->layer().setBorderWidth(1);
  box->layer().setBorderColor(MemberLook::boxBorder());
  const std::pair<const char*, const std::string*> rows[] = {{caption1, &value1}, {caption2, &value2}};
  for (std::size_t i = 0; i < 2; ++i) {
    // The rows start at 0 and 46, leaving point 45 for the line drawn after the loop.
    const double top = static_cast<double>(i) * (kRowHeight + 1);
    auto caption = ui::Label::create(ui::Rect(15, top, 150, kRowHeight));
    caption->setText(rows[i].first);
    caption->setTextColor(MemberLook::textColor());
    box->addSubview(caption);
    auto figure = ui::Label::create(ui::Rect(box->frame().width() - 25 - 175, top, 175, kRowHeight));
    figure->setTextAlignment(ui::TextAlignment::right);
    figure->setAttributedText(MemberLook::figure(*rows[i].second, "币"));
    box->addSubview(figure);
  }
  auto line = ui::View::create(ui::Rect(15, kRowHeight, box->frame().width() - 15, 1));
  line->setBackgroundColor(MemberLook::boxBorder());
  box->addSubview(line);
  return box;
}

void QuendalMoneyVCtr::initContentViewtitle(const std::string& title, const std::string& title2,
                                            const std::string& title3, const std::string& title4) {
  // The boxes are built only from the first successful summary; a later one neither stacks a
  // second pair nor changes the figures.
  if (backView1_) return;
  backView1_ = figureBox(15, "可用金额", title, "即将过期", title2);
  // The first box spans 15 to 107 and this one 117 to 209, which leaves 15 points above the strip
  // at kStripTop.
  backView2_ = figureBox(backView1_->frame().maxY() + 10, "已消费额", title3, "已经过期", title4);
  view()->addSubview(backView1_);
  view()->addSubview(backView2_);
}

void QuendalMoneyVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                       const std::shared_ptr<net::Task>&,
                                                                       const Json& object) {
  hideOverlay();
  // A refusal by the server also arrives through this success callback, so the reply itself has to
  // be checked before its figures are read.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  initContentViewtitle(base::textOf(object, "usableScore"), base::textOf(object, "willExpire"),
                       base::textOf(object, "hasUsed"), base::textOf(object, "expired"));
}

void QuendalMoneyVCtr::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                   const std::shared_ptr<net::Task>&,
                                                                   const net::HttpError&) {
  hideOverlay();
}

void QuendalMoneyVCtr::networkError() {
  hideOverlay();
}
