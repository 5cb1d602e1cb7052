/*
 * Turns item counts into row positions by arithmetic. prepare fixes the items per row, their
 * spacing and each section's top; the queries compute frames from these and store none. Call
 * prepare again after changing sizes, spacings or insets, since the queries mix the current
 * settings with the prepared values.
 */
#include "platform/ui/views/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Widths that add up to the row's width up to rounding still fit: (320 − 60) / 3 three times.
constexpr double kFitTolerance = 1e-6;

}  // namespace

void CollectionViewFlowLayout::prepare(double width, const std::vector<int>& itemCounts) {
  width_ = width;
  const double room = width - sectionInset_.left - sectionInset_.right;
  const double pitch = itemSize_.width + std::max(0.0, minimumInteritemSpacing_);
  // n items need only n - 1 gaps, so one spacing is added to the room. With room 300, width 90 and
  // spacing 10, 310 / 100 gives 3 per row, and the gaps below become (300 - 270) / 2 = 15.
  perRow_ =
      pitch > 0 ? static_cast<int>(std::floor((room + minimumInteritemSpacing_) / pitch + kFitTolerance)) : 1;
  perRow_ = std::max(1, perRow_);
  spacing_ = perRow_ > 1 ? (room - perRow_ * itemSize_.width) / (perRow_ - 1) : 0;

  sections_.clear();
  double y = 0;
  for (int items : itemCounts) {
    Section s;
    s.top = y;
    s.items = std::max(0, items);
    const int rows = rowsOf(s);
    double height = sectionInset_.top + sectionInset_.bottom;
    // Line spacing goes between rows only: 7 items at 3 per row make 3 rows and 2 gaps. An empty
    // section still takes its insets.
    if (rows > 0) height += rows * itemSize_.height + (rows - 1) * minimumLineSpacing_;
    y += height;
    sections_.push_back(s);
  }
  contentSize_ = Size{width, y};
}

std::optional<Rect> CollectionViewFlowLayout::frameForItemAtIndexPath(const IndexPath& ip) const {
  if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return std::nullopt;
  const Section& s = sections_[static_cast<std::size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= s.items) return std::nullopt;
  const int row = ip.row / perRow_;
  const int column = ip.row % perRow_;
  return Rect(sectionInset_.left + column * (itemSize_.width + spacing_), rowsTop(s) + row * rowPitch(),
              itemSize_.width, itemSize_.height);
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsForItemsInRect(const Rect& rect) const {
  std::vector<IndexPath> out;
  if (rect.isEmpty() || rowPitch() <= 0) return out;
  // Sections are few; the rows inside each are found by arithmetic.
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    const int rows = rowsOf(s);
    if (rows == 0) continue;
    const double top = rowsTop(s);
    const double bottom = top + rows * itemSize_.height + (rows - 1) * minimumLineSpacing_;
    if (bottom <= rect.minY() || top >= rect.maxY()) continue;
    // Division by the pitch may pick a row whose items end above the rectangle, when its edge lies
    // in the gap below them; the intersects test drops those.
    const int first = std::max(0, static_cast<int>(std::floor((rect.minY() - top) / rowPitch())));
    const int last = std::min(rows - 1, static_cast<int>(std::floor((rect.maxY() - top) / rowPitch())));
    for (int row = first; row <= last; ++row) {
      for (int column = 0; column < perRow_; ++column) {
        const int item = row * perRow_ + column;
        if (item >= s.items) break;
        const IndexPath ip{static_cast<int>(i), item};
        if (frameForItemAtIndexPath(ip)->intersects(rect)) out.push_back(ip);
      }
    }
  }
  return out;
}

std::optional<IndexPath> CollectionViewFlowLayout::indexPathForItemAtPoint(Point point) const {
  // An empty rectangle finds nothing, so the point is given a tiny size. The contains test then
  // rejects an item that merely touches that size.
  for (const auto& ip : indexPathsForItemsInRect(Rect(point.x, point.y, 0.001, 0.001))) {
    if (frameForItemAtIndexPath(ip)->contains(point)) return ip;
  }
  return std::nullopt;
}

}  // namespace ui
