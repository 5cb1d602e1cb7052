#include "platform/ui/views/RefreshFooter.h"

#include <algorithm>

#include "platform/ui/views/ScrollView.h"

namespace ui {

std::shared_ptr<RefreshFooter> RefreshFooter::addToScrollView(const std::shared_ptr<ScrollView>& scrollView,
                                                              std::function<void()> action) {
  if (!scrollView) return nullptr;
  if (auto old = footerOf(scrollView)) {
    old->endRefreshing();
    scrollView->removeObserver(old.get());
    old->removeFromSuperview();
  }
  auto footer = std::make_shared<RefreshFooter>();
  footer->setAction(std::move(action));
  footer->attach(scrollView);
  return footer;
}

std::shared_ptr<RefreshFooter> RefreshFooter::footerOf(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return nullptr;
  for (auto& sub : scrollView->subviews()) {
    if (auto footer = std::dynamic_pointer_cast<RefreshFooter>(sub)) return footer;
  }
  return nullptr;
}

RefreshFooter::RefreshFooter() : RefreshView("上拉可以加载更多", "松开立即加载更多", "正在加载...") {}

bool RefreshFooter::scrollViewWheeledPastEnd(ScrollView& scrollView, Point delta) {
  (void)scrollView;
  if (delta.y <= 0 || isHidden()) return false;
  // The turns that follow while the page loads are this one's; they ask for nothing more.
  if (!isRefreshing()) beginRefreshing();
  return true;
}

double RefreshFooter::pulledDistance(const ScrollView& scrollView) const {
  // Measured from the content's resting end, the inset this footer added while refreshing excluded.
  return scrollView.contentOffset().y - scrollView.maximumContentOffset().y;
}

void RefreshFooter::growInset(ScrollView& scrollView, double amount) {
  EdgeInsets inset = scrollView.contentInset();
  inset.bottom += amount;
  scrollView.setContentInset(inset);
}

void RefreshFooter::revealInScrollView(ScrollView& scrollView) {
  // Only a pull shows the footer; a refresh begun in code leaves the list where it is.
  if (scrollView.isDragging()) return;
  const double end = scrollView.maximumContentOffset().y;
  if (scrollView.contentOffset().y < end && scrollView.contentOffset().y > end - kHeight - 1) {
    scrollView.setContentOffset(Point{scrollView.contentOffset().x, end});
  }
}

void RefreshFooter::place(ScrollView& scrollView) {
  const double visible =
      scrollView.bounds().height() - scrollView.contentInset().top -
      (isRefreshing() ? scrollView.contentInset().bottom - kHeight : scrollView.contentInset().bottom);
  setFrame(Rect(0, std::max(scrollView.contentSize().height, visible), scrollView.bounds().width(), kHeight));
  // Loading more belongs under rows: over an empty or failed list the strip would float in the blank
  // page, so it shows (and takes a pull) only while there are rows, or while it is loading.
  setHidden(!isRefreshing() && !scrollView.hasContentRows());
}

}  // namespace ui
