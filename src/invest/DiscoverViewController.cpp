/*
 * Shows two child screens as pages of one horizontal scroll view and keeps the title buttons, the
 * red indicator and the visible page in step. A child's position in the child list is its page
 * number, its button's place and that button's tag. A tap selects the title and starts an animated
 * scroll, and the page's view is added when that animation ends. A swipe works the other way
 * round: its end works out the page and passes that page's button to the tap handler.
 */
#include "invest/DiscoverViewController.h"

#include <cmath>

#include "invest/A3TwoViewController.h"
#include "invest/RowText.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Font.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);

}  // namespace

// The order matters: the scroll view takes its content width from the number of children, the
// title bar takes its captions from their titles, and the last step needs the scroll view in place
// to add the first page.
void DiscoverViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setupChildVcs();
  initNavigationBar();
  setupScrollView();
  setupTitlesView();
  addchildVcView();
}

// Each title has to be set here, before `setupTitlesView` copies it into a button; a title changed
// later would not reach the bar.
void DiscoverViewController::setupChildVcs() {
  auto products = A3TwoViewController::create();
  products->setTitle("投资项目");
  addChildViewController(products);
  products->didMoveToParentViewController(this);
  // The transfer market lives in the layer above this one; the frame hands it over.
  auto transfers = ScreenFactory::make(ScreenFactory::Screen::transferMarket);
  transfers->setTitle("债权转让");
  addChildViewController(transfers);
  transfers->didMoveToParentViewController(this);
}

void DiscoverViewController::initNavigationBar() {
  setTitle("投资");
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  setAutomaticallyAdjustsScrollViewInsets(false);
}

void DiscoverViewController::setupScrollView() {
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  auto scroll = ui::ScrollView::create(ui::Rect(0, kTitleBarHeight, sw, sh - kTitleBarHeight - 64));
  scroll->setPagingEnabled(true);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setDelegate(sharedFromThisAs<DiscoverViewController>());
  // Two children on a 320-point screen give a content width of 640. The zero height leaves nothing
  // to scroll vertically.
  scroll->setContentSize(
      ui::Size{static_cast<double>(childViewControllers().size()) * scroll->frame().width(), 0});
  view()->addSubview(scroll);
  // The member is weak, so the scroll view lives as long as its superview holds it; that is why
  // its users lock the pointer and check it.
  scrollView_ = scroll;
}

void DiscoverViewController::setupTitlesView() {
  const double v = view()->bounds().width(), sw = RowText::screenWidth();
  auto titles = ui::View::create(ui::Rect(0, 0, v, kTitleBarHeight));
  titles->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(titles);

  const auto& children = childViewControllers();
  const double count = static_cast<double>(children.size());
  const double w = v / count;
  auto self = sharedFromThisAs<DiscoverViewController>();
  for (std::size_t i = 0; i < children.size(); ++i) {
    auto button = ui::Button::create(ui::Rect(static_cast<double>(i) * w, 0, w, kTitleBarHeight));
    button->setIsChoice(true);
    button->setTag(static_cast<int>(i));
    button->setTitleForState(children[i]->title(), ui::ControlState::normal);
    button->setTitleColorForState(ui::Color::rgb255(39, 39, 39), ui::ControlState::normal);
    button->setTitleColorForState(kRed, ui::ControlState::selected);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    button->addTarget(self, &DiscoverViewController::titleBtnClick, ui::ControlEvents::touchUpInside);
    titles->addSubview(button);
    titleButtons_.push_back(button);
  }

  auto bottomLine = ui::View::create(ui::Rect(0, kTitleBarHeight - 1, v, 1));
  bottomLine->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  titles->addSubview(bottomLine);

  // With two titles on a 320-point screen this is (320 - 4) / 2 = 158, one point short of the
  // 160-point title on either side. Centred at y = 39 with a height of 2, it covers the last two
  // points of the bar.
  littleScrollView_ = ui::ScrollView::create(ui::Rect(0, 0, (sw - 2 * count) / count, 2));
  littleScrollView_->setBackgroundColor(kRed);
  littleScrollView_->setScrollEnabled(false);
  if (!titleButtons_.empty()) {
    auto first = titleButtons_.front();
    first->setSelected(true);
    selectedTitleButton_ = first;
    littleScrollView_->setCenter(ui::Point{first->center().x, kTitleBarHeight - 1});
  }
  titles->addSubview(littleScrollView_);
}

// The old title is deselected before the new one is selected, so tapping the title already chosen
// leaves it selected.
void DiscoverViewController::titleBtnClick(ui::Button& button) {
  if (auto previous = selectedTitleButton_.lock()) previous->setSelected(false);
  button.setSelected(true);
  selectedTitleButton_ = std::static_pointer_cast<ui::Button>(button.shared_from_this());
  if (auto scroll = scrollView_.lock()) {
    scroll->setContentOffsetAnimated(
        ui::Point{button.tag() * scroll->frame().width(), scroll->contentOffset().y}, true);
  }
  littleScrollView_->setCenter(ui::Point{button.center().x, kTitleBarHeight - 1});
}

void DiscoverViewController::addchildVcView() {
  auto scroll = scrollView_.lock();
  // Besides a scroll view that is gone, this turns away a zero width, which the next line would
  // divide by.
  if (!scroll || scroll->frame().width() <= 0) return;
  const int index = static_cast<int>(std::floor(scroll->contentOffset().x / scroll->frame().width()));
  const auto& children = childViewControllers();
  if (index < 0 || index >= static_cast<int>(children.size())) return;
  const auto& child = children[index];
  // Once added, a list stays; a child whose view was made elsewhere is still added here once.
  if (child->isViewLoaded() && child->view()->superview() == scroll) return;
  // The frame relies on the bounds having the scroll offset as their origin: with the second page
  // in view they start at x = 320, which puts its list there and not over the first.
  ui::Rect frame = scroll->bounds();
  frame.size.height = scroll->frame().height() - kTabBarHeight;
  child->view()->setFrame(frame);
  scroll->addSubview(child->view());
}

// After a tap the page is added only here, because the offset has by now reached its target; at
// the moment of the tap it still names the old page.
void DiscoverViewController::scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>&) {
  addchildVcView();
}

void DiscoverViewController::scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView->frame().width() <= 0) return;
  const int index = static_cast<int>(std::floor(scrollView->contentOffset().x / scrollView->frame().width()));
  if (index >= 0 && index < static_cast<int>(titleButtons_.size())) titleBtnClick(*titleButtons_[index]);
  // Called directly because the tap handler scrolled to an offset already reached, which need not
  // report the end of an animation.
  addchildVcView();
}
