/*
 * Runs the idle, pulling and refreshing cycle of a pull strip and leaves the geometry of its end
 * to the virtual methods. Scroll notices during a drag switch between idle and pulling; letting go
 * while pulling, or a direct call, leads to beginRefreshing, which grows the inset and runs the
 * action. The state then stays refreshing until endRefreshing is called, so whoever supplies the
 * action must see that it is. The scroll view is held weakly, since it holds the strip as a
 * subview.
 */
#include "platform/ui/views/RefreshView.h"

#include <algorithm>

#include "platform/base/RunLoop.h"

namespace ui {

RefreshView::RefreshView(std::string idleText, std::string pullingText, std::string refreshingText)
    : idleText_(std::move(idleText)),
      pullingText_(std::move(pullingText)),
      refreshingText_(std::move(refreshingText)) {
  setAutoresizingMask(Autoresizing::flexibleWidth);
  setBackgroundColor(std::nullopt);
  stateLabel_ = Label::create();
  stateLabel_->setFont(Font::boldSystemFontOfSize(13));
  stateLabel_->setTextColor(Color::colorWithWhiteAlpha(0.35, 1));
  stateLabel_->setTextAlignment(TextAlignment::center);
  stateLabel_->setAutoresizingMask(Autoresizing::flexibleWidth);
  spinner_ = ActivityIndicatorView::create(ActivityIndicatorViewStyle::gray);
  addSubview(stateLabel_);
  addSubview(spinner_);
  setState(State::idle);
}

void RefreshView::attach(const std::shared_ptr<ScrollView>& scrollView) {
  scrollView_ = scrollView;
  // The content can be pulled past its ends even when it is shorter than the view.
  scrollView->setAlwaysBounceVertical(true);
  // shared_from_this needs a shared_ptr owner already, so attach cannot run from the constructor.
  scrollView->addSubview(shared_from_this());
  scrollView->addObserver(sharedFromThisAs<RefreshView>());
  place(*scrollView);
}

void RefreshView::setState(State state) {
  state_ = state;
  switch (state) {
    case State::idle:
      stateLabel_->setText(idleText_);
      break;
    case State::pulling:
      stateLabel_->setText(pullingText_);
      break;
    case State::refreshing:
      stateLabel_->setText(refreshingText_);
      break;
  }
  if (state == State::refreshing) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  const double w = bounds().width();
  stateLabel_->setFrame(Rect(0, 0, w, kHeight));
  Size s = spinner_->sizeThatFits(Size{});
  // The spinner's right edge stays 90 left of centre: a 20-point spinner in a strip 320 wide gets
  // x = 160 - 90 - 20 = 50.
  spinner_->setFrame(Rect(w / 2 - 90 - s.width, (kHeight - s.height) / 2, s.width, s.height));
}

void RefreshView::beginRefreshing() {
  if (state_ == State::refreshing) return;
  // The action may release the scroll view and with it this strip.
  auto protector = shared_from_this();
  // The state changes before the inset, because place may read isRefreshing to discount the added
  // height.
  setState(State::refreshing);
  ++refreshCount_;
  if (auto scroll = scrollView_.lock()) {
    growInset(*scroll, kHeight);
    place(*scroll);
    revealInScrollView(*scroll);
  }
  if (action_) {
    // A copy is called, so the action may replace action_ while it runs. It runs last, so an
    // endRefreshing inside it finds the inset already grown.
    auto action = action_;
    action();
  }
}

void RefreshView::endRefreshing() {
  if (state_ != State::refreshing) return;
  auto protector = shared_from_this();
  setState(State::idle);
  if (auto scroll = scrollView_.lock()) {
    growInset(*scroll, -kHeight);
    // The content settles back inside its new range.
    Point lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
    Point offset = scroll->contentOffset();
    // A header's list at -84 under an inset of 84 settles at -20 once the inset is back to 20.
    Point settled{std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    if (settled != offset) scroll->setContentOffset(settled);
    place(*scroll);
  }
}

void RefreshView::scrollViewDidScroll(ScrollView& scrollView) {
  if (state_ == State::refreshing || isHidden() || !scrollView.isDragging()) return;
  setState(pulledDistance(scrollView) >= kHeight ? State::pulling : State::idle);
}

void RefreshView::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool decelerate) {
  (void)decelerate;
  if (state_ != State::pulling || isHidden()) return;
  // Measured again, since the inset or content size may have changed after the last scroll notice.
  if (pulledDistance(scrollView) >= kHeight) {
    beginRefreshing();
    // The list settles after this call, within the insets it had when the finger lifted; the strip is
    // brought into view once it has.
    std::weak_ptr<View> weak = weak_from_this();
    base::RunLoop::main().post([weak] {
      auto self = std::static_pointer_cast<RefreshView>(weak.lock());
      if (!self || !self->isRefreshing()) return;
      if (auto scroll = self->scrollView_.lock()) self->revealInScrollView(*scroll);
    });
  } else {
    setState(State::idle);
  }
}

void RefreshView::scrollViewContentSizeDidChange(ScrollView& scrollView) {
  place(scrollView);
}

}  // namespace ui
