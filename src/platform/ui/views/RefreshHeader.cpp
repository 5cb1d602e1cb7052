/*
 * Gives RefreshView its top end: the strip sits just above the content, the pull is measured
 * against the top inset, and revealing means scrolling to the offset where the grown inset begins.
 */
#include "platform/ui/views/RefreshHeader.h"

namespace ui {

std::shared_ptr<RefreshHeader> RefreshHeader::addToScrollView(const std::shared_ptr<ScrollView>& scrollView,
                                                              std::function<void()> action) {
  if (!scrollView) return nullptr;
  if (auto old = headerOf(scrollView)) {
    // Ended while still attached, so that a refresh in progress gives its 64 points of top inset
    // back before the new header adds its own.
    old->endRefreshing();
    scrollView->removeObserver(old.get());
    old->removeFromSuperview();
  }
  auto header = std::make_shared<RefreshHeader>();
  header->setAction(std::move(action));
  header->attach(scrollView);
  return header;
}

std::shared_ptr<RefreshHeader> RefreshHeader::headerOf(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return nullptr;
  for (auto& sub : scrollView->subviews()) {
    if (auto header = std::dynamic_pointer_cast<RefreshHeader>(sub)) return header;
  }
  return nullptr;
}

RefreshHeader::RefreshHeader() : RefreshView("下拉可以刷新", "松开立即刷新", "正在刷新...") {}

double RefreshHeader::pulledDistance(const ScrollView& scrollView) const {
  // With a top inset of 20 the list rests at -20; dragged to -90 it gives -20 + 90 = 70, past the
  // 64 needed.
  return -scrollView.contentInset().top - scrollView.contentOffset().y;
}

void RefreshHeader::growInset(ScrollView& scrollView, double amount) {
  EdgeInsets inset = scrollView.contentInset();
  inset.top += amount;
  scrollView.setContentInset(inset);
}

void RefreshHeader::revealInScrollView(ScrollView& scrollView) {
  const double top = -scrollView.contentInset().top;
  if (scrollView.contentOffset().y > top && !scrollView.isDragging()) {
    scrollView.setContentOffset(Point{scrollView.contentOffset().x, top});
  }
}

void RefreshHeader::place(ScrollView& scrollView) {
  setFrame(Rect(0, -kHeight, scrollView.bounds().width(), kHeight));
}

}  // namespace ui
