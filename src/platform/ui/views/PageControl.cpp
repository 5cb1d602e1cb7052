/*
 * Keeps the page count and current page of a row of dots and turns taps and accessibility steps
 * into page changes. Page changes go through setCurrentPage(), which clamps them; the tap and step
 * paths compare the page before and after, and send valueChanged only if it moved.
 */
#include "platform/ui/views/PageControl.h"

#include "platform/ui/focus/Accessibility.h"

namespace ui {

std::shared_ptr<PageControl> PageControl::create(Rect frame) {
  return std::make_shared<PageControl>(frame);
}

PageControl::PageControl(Rect frame) : Control(frame) {
  setOpaque(false);
}

void PageControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  // Clamps the old page to the new count: page 4 of 5 becomes page 2 when 3 pages are left.
  setCurrentPage(current_);
  markDamaged();
}

void PageControl::setCurrentPage(int page) {
  // Zero pages need their own case, as std::clamp must not get an upper bound of -1.
  current_ = pages_ > 0 ? std::clamp(page, 0, pages_ - 1) : 0;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {0, 37};
  // One gap fewer than dots: 3 pages take 3 * 7 + 2 * 9 = 39 points.
  return {pages * kDotSize + (pages - 1) * kDotSpacing, 37};
}

Size PageControl::sizeThatFits(Size) const {
  return sizeForNumberOfPages(pages_);
}

Rect PageControl::rectForDotAtIndex(int index) const {
  Size all = sizeForNumberOfPages(pages_);
  Rect b = bounds();
  double x = b.origin.x + (b.size.width - all.width) / 2 + index * (kDotSize + kDotSpacing);
  return Rect(x, b.origin.y + (b.size.height - kDotSize) / 2, kDotSize, kDotSize);
}

void PageControl::touchUpInsideAt(Point point) {
  int before = current_;
  if (point.x >= bounds().midX())
    setCurrentPage(current_ + 1);
  else
    setCurrentPage(current_ - 1);
  if (current_ != before) sendActionsForControlEvents(ControlEvents::valueChanged);
}

std::optional<std::string> PageControl::defaultAccessibilityValue() const {
  return "第" + std::to_string(current_ + 1) + "页，共" + std::to_string(pages_) + "页";
}

std::optional<View::AccessibilityPlace> PageControl::accessibilityPlace() const {
  if (pages_ <= 0) return std::nullopt;
  // Counts from 0, unlike the spoken value, which adds 1.
  return AccessibilityPlace{current_, pages_};
}

unsigned PageControl::defaultAccessibilityTraits() const {
  return AccessibilityTrait::adjustable | (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

bool PageControl::turnPageBy(int step) {
  const int before = current_;
  setCurrentPage(current_ + step);
  if (current_ == before) return false;
  sendActionsForControlEvents(ControlEvents::valueChanged);
  return true;
}

}  // namespace ui
