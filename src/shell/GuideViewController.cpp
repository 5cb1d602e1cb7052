/*
 * Lays the guide's pictures side by side in a paging strip and keeps the strip and the page dots
 * in step. A tap on the dots scrolls the strip, and a finished swipe moves the dots. The button on
 * the last picture restores the status bar and then hands over to the static onFinish hook, which
 * all guides share.
 */
#include "shell/GuideViewController.h"

#include <string>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"

std::function<void()> GuideViewController::onFinish;

std::shared_ptr<GuideViewController> GuideViewController::create() {
  return ui::ViewController::make<GuideViewController>();
}

void GuideViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto root = view();
  // Positions below are worked out once from this size; nothing here lays them out again if the
  // view changes size later.
  const double w = root->frame().width();
  const double h = root->frame().height();
  auto self = sharedFromThisAs<GuideViewController>();

  scrollView_ = ui::ScrollView::create(root->bounds());
  root->addSubview(scrollView_);

  // The dots belong to the root view, not the strip, so they stay in place while the pictures
  // move.
  control_ = ui::PageControl::create();
  control_->setNumberOfPages(kPages);
  control_->setBounds(ui::Rect(0, 0, 200, 10));
  control_->setCenter(ui::Point{w / 2, h - 30});
  control_->setCurrentPage(0);
  control_->addTarget(self, &GuideViewController::onPointClick, ui::ControlEvents::valueChanged);
  root->addSubview(control_);

  for (int i = 0; i < kPages; ++i) {
    // One point wider than the page so no seam shows between pictures while paging.
    auto picture = ui::ImageView::create(ui::Rect(w * i, 0, w + 1, h));
    // Pictures are named from "1" while the index starts at 0, so page 0 shows "1" and page 2
    // shows "3".
    picture->setImage(ui::Image::named(std::to_string(i + 1)));
    scrollView_->addSubview(picture);
    if (i == kPages - 1) {
      enterButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
      // Being inside the strip, the button needs the page's offset: with w = 375 and i = 2, x is
      // 107.5 + 750 = 857.5. It ends at h - 35, just where the dots begin.
      enterButton_->setFrame(
          ui::Rect((w - kEnterAreaWidth) / 2 + w * i, h - 115, kEnterAreaWidth, kEnterAreaHeight));
      enterButton_->addTarget(self, &GuideViewController::btnClick, ui::ControlEvents::touchUpInside);
      enterButton_->setAccessibilityLabel(kEnterName);
      scrollView_->addSubview(enterButton_);
    }
  }

  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setContentSize(ui::Size{kPages * w, h});
  scrollView_->setPagingEnabled(true);
  scrollView_->setBackgroundColor(ui::Color::whiteColor());
  scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
}

void GuideViewController::onPointClick() {
  auto strip = scrollView_;
  const double x = control_->currentPage() * strip->frame().width();
  // The animation block holds the strip itself, so it does not depend on the guide staying alive.
  ui::View::animate(kPageAnimationDuration, [strip, x] { strip->setContentOffset(ui::Point{x, 0}); });
}

void GuideViewController::scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // The width test also keeps the division below from dividing by zero.
  if (scrollView != scrollView_ || scrollView->frame().width() <= 0) return;
  // The cast drops the fraction: an offset of 750 over a width of 375 gives page 2.
  control_->setCurrentPage(static_cast<int>(scrollView->contentOffset().x / scrollView->frame().width()));
}

void GuideViewController::btnClick() {
  auto& application = ui::Application::shared();
  application.setStatusBarStyle(ui::Application::StatusBarStyle::lightContent);
  application.setStatusBarHidden(false);
  // The hook replaces the window's root, which may release this guide.
  auto protector = shared_from_this();
  // Calling an empty std::function throws, hence the test.
  if (onFinish) onFinish();
}
