#include "core/widgets/JLAdPageView.h"

#include <cmath>

#include "core/widgets/PictureButtonLabels.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

// A banner says only a picture; the reader names it by its place, and a tap on it opens what it
// advertises, as a link does.
void nameBanner(ui::View& page, int index) {
  page.setAccessibilityLabel(std::string(PictureButtonLabels::kBanner) + " " + std::to_string(index + 1));
  page.setAccessibilityTraits(ui::AccessibilityTrait::image | ui::AccessibilityTrait::link);
}

}  // namespace

std::shared_ptr<JLAdPageView> JLAdPageView::initPageViewFrame(ui::Rect frame) {
  return std::make_shared<JLAdPageView>(frame);
}

JLAdPageView::JLAdPageView(ui::Rect frame) : View(frame) {}

void JLAdPageView::setImageArray(std::vector<std::string> images) {
  imageArray_ = std::move(images);
  auto self = sharedFromThisAs<JLAdPageView>();

  if (scrollView_) scrollView_->removeFromSuperview();
  if (pageControl_) pageControl_->removeFromSuperview();
  if (singleImageView_) singleImageView_->removeFromSuperview();
  scrollView_.reset();
  pageControl_.reset();
  singleImageView_.reset();
  pages_.clear();

  const double w = bounds().width();
  const double h = bounds().height();
  const auto n = static_cast<int>(imageArray_.size());

  // The pager's own bounds rather than its frame, so a pager placed anywhere in its parent still fills
  // itself.
  auto scroll = ui::ScrollView::create(ui::Rect(0, 0, w, h));
  scroll->setDelegate(self);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setPagingEnabled(true);
  auto tap = ui::TapGestureRecognizer::create();
  tap->addTarget(self, &JLAdPageView::tapped);
  scroll->addGestureRecognizer(tap);
  addSubview(scroll);
  scrollView_ = scroll;

  if (n >= 2) {
    for (int k = 0; k < n + 2; ++k) {
      const int image = k == 0 ? n - 1 : k == n + 1 ? 0 : k - 1;
      auto page = makePage(imageArray_[static_cast<std::size_t>(image)], ui::Rect(k * w, 0, w, h));
      nameBanner(*page, image);
      scroll->addSubview(page);
      pages_.push_back(page);
    }
    scroll->setContentSize({(n + 2) * w, 0});
    scroll->setContentOffset({w, 0});
  } else {
    if (n == 1) {
      singleImageView_ = makePage(imageArray_.front(), ui::Rect(0, 0, w, h));
      nameBanner(*singleImageView_, 0);
      addSubview(singleImageView_);
      pages_.push_back(singleImageView_);
    }
    scroll->setContentSize({w, 0});
    scroll->setContentOffset({0, 0});
  }

  auto indicator = ui::PageControl::create();
  indicator->setNumberOfPages(n);
  indicator->setAccessibilityLabel(PictureButtonLabels::kBanner);
  indicator->setCurrentPage(0);
  const ui::Size size = ui::PageControl::sizeForNumberOfPages(n);
  indicator->setFrame(ui::Rect(w / 2 - size.width / 2, h - kIndicatorBottomOffset - size.height / 2,
                               size.width, size.height));
  indicator->setPageIndicatorTintColor(ui::Color::lightGrayColor());
  indicator->setCurrentPageIndicatorTintColor(ui::Color::whiteColor());
  indicator->addTarget(self, &JLAdPageView::indicatorChanged, ui::ControlEvents::valueChanged);
  addSubview(indicator);
  pageControl_ = indicator;

  restartTimer();
}

std::shared_ptr<ui::ImageView> JLAdPageView::makePage(const std::string& text, ui::Rect frame) {
  auto page = ui::ImageView::create(frame);
  page->setContentMode(ui::ContentMode::scaleToFill);
  if (isRemoteImage_) {
    // Nothing shows until the picture arrives; a failed one leaves the page empty.
    ui::ImageViewWebCache::setImageWithURL(page, text);
  } else {
    page->setImage(ui::Image::named(text));
  }
  return page;
}

void JLAdPageView::setDuration(double seconds) {
  duration_ = seconds;
  restartTimer();
}

void JLAdPageView::restartTimer() {
  timer_.invalidate();
  // Nothing to advance before the first image set, and nobody to see it outside a window.
  if (!scrollView_ || !isInWindow()) return;
  const double interval = duration_ > 0 ? duration_ : kDefaultDuration;
  auto weak = std::weak_ptr<View>(weak_from_this());
  timer_ = base::RunLoop::main().schedule(interval, true, [weak] {
    if (auto self = std::static_pointer_cast<JLAdPageView>(weak.lock())) self->advance();
  });
}

void JLAdPageView::advance() {
  // A banner turning under the keyboard's focus would be read again at each turn, and a press meant
  // for one would open another.
  if (!scrollView_ || ui::KeyboardFocus::shared().isWithin(*this)) return;
  const ui::Point offset = scrollView_->contentOffset();
  scrollView_->setContentOffsetAnimated({offset.x + scrollView_->bounds().width(), offset.y}, true);
}

void JLAdPageView::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView != scrollView_) return;
  const double w = bounds().width();
  // A pager without width has no pages to tell apart.
  if (w <= 0) {
    if (pageControl_) pageControl_->setCurrentPage(0);
    return;
  }
  const auto n = static_cast<int>(imageArray_.size());
  const double x = scrollView->contentOffset().x;
  // Each jump lands on the copy of the picture at the other end; the did-scroll call it makes sets the
  // indicator from the new offset. Below the first image the jump keeps the point within the page, so
  // a drag that comes to rest on the first page (the last image's copy) shows the last image, not the
  // first one's copy. Past the last copy a finger keeps its point too, while an advance lands on the
  // first image itself.
  if (x < w) return scrollView->setContentOffset({n >= 2 ? x + n * w : w * (n + 1), 0});
  if (x > w * (n + 1)) return scrollView->setContentOffset({scrollView->isDragging() ? x - n * w : w, 0});
  const auto page = static_cast<int>(std::floor(x / w));
  const int number = page > n ? 0 : page == 0 ? n - 1 : page - 1;
  if (pageControl_) pageControl_->setCurrentPage(number);
}

void JLAdPageView::scrollViewWillBeginDragging(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView != scrollView_) return;
  timer_.invalidate();
}

void JLAdPageView::scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                          bool decelerate) {
  (void)decelerate;
  if (scrollView != scrollView_) return;
  restartTimer();
}

void JLAdPageView::tapped() {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // The delegate may open a screen that lets this pager go.
  auto protector = shared_from_this();
  delegate->didSelectPageViewWithNumber(pageControl_ ? pageControl_->currentPage() : 0);
}

void JLAdPageView::indicatorChanged() {
  if (!scrollView_ || !pageControl_) return;
  scrollView_->setContentOffsetAnimated({(pageControl_->currentPage() + 1) * bounds().width(), 0}, true);
}

void JLAdPageView::willMoveToWindow(ui::Window* newWindow) {
  if (!newWindow) timer_.invalidate();
}

void JLAdPageView::didMoveToWindow() {
  if (isInWindow() && !timer_.isValid()) restartTimer();
}
