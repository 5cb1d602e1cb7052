/*
 * Keeps a row of titled or pictured segments with at most one selected, and turns a point into a
 * choice. Geometry comes from rectForSegmentAtIndex, which segmentAtPoint searches, so taps,
 * accessibility steps and text lookup work from the same rectangles. A tap ends in
 * touchUpInsideAt, which stores the index and then sends value-changed; the accessibility arrows
 * feed it the centre of the segment they pick. Inserting and removing segments moves selected_ so
 * that it stays with the same segment.
 */
#include "platform/ui/views/SegmentedControl.h"

#include <cmath>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/TextMeasure.h"

namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string>& items) {
  return std::make_shared<SegmentedControl>(items);
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items) {
  setOpaque(false);
  for (const auto& item : items) segments_.push_back(Segment{item, nullptr, true, 0});
  // Measured from the titles, so the segments must be in place first. With no items the width is 0
  // and the height 29.
  Size s = sizeThatFits({});
  setFrame(Rect(0, 0, s.width, s.height));
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int index) {
  if (index >= 0 && index < numberOfSegments()) segments_[static_cast<std::size_t>(index)].title = title;
  markDamaged();
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return {};
  return segments_[static_cast<std::size_t>(index)].title;
}

void SegmentedControl::setImageForSegmentAtIndex(std::shared_ptr<Image> image, int index) {
  if (index >= 0 && index < numberOfSegments())
    segments_[static_cast<std::size_t>(index)].image = std::move(image);
  markDamaged();
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return nullptr;
  return segments_[static_cast<std::size_t>(index)].image;
}

void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(const std::string& title, int index, bool) {
  // An index outside the row is pulled to the nearest end, so -3 inserts first and 99 appends.
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{title, nullptr, true, 0});
  // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2. When nothing
  // is selected, -1 is below any clamped index and stays.
  if (selected_ >= index) ++selected_;
  markDamaged();
}

void SegmentedControl::removeSegmentAtIndexAnimated(int index, bool) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_.erase(segments_.begin() + index);
  // Removing the selected segment leaves none selected rather than passing the choice to a
  // neighbour. With 2 selected, removing 0 makes it 1. No action is sent.
  if (selected_ == index)
    selected_ = kNoSegment;
  else if (selected_ > index)
    --selected_;
  markDamaged();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
  markDamaged();
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int index) {
  if (index >= 0 && index < numberOfSegments()) segments_[static_cast<std::size_t>(index)].enabled = enabled;
  markDamaged();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() && segments_[static_cast<std::size_t>(index)].enabled;
}

void SegmentedControl::setWidthForSegmentAtIndex(double width, int index) {
  if (index >= 0 && index < numberOfSegments())
    segments_[static_cast<std::size_t>(index)].width = std::max(0.0, width);
  markDamaged();
}

double SegmentedControl::widthForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return 0;
  return segments_[static_cast<std::size_t>(index)].width;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // An index out of range clears the selection instead of being ignored.
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
  setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributesForState(const TextAttributes& attributes, unsigned state) {
  titleAttributes_[state] = attributes;
  markDamaged();
}

// The fallback to normal is for the whole entry, not per field: a selected entry that holds only a
// colour comes back without a font, even if normal has one.
TextAttributes SegmentedControl::titleTextAttributesForState(unsigned state) const {
  auto it = titleAttributes_.find(state);
  if (it != titleAttributes_.end()) return it->second;
  it = titleAttributes_.find(ControlState::normal);
  return it != titleAttributes_.end() ? it->second : TextAttributes{};
}

Rect SegmentedControl::rectForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return Rect();
  double fixed = 0;
  int flexible = 0;
  for (const auto& s : segments_) {
    if (s.width > 0)
      fixed += s.width;
    else
      ++flexible;
  }
  // What the fixed widths leave is split among the segments of width 0. In 320 points with widths
  // 100, 0, 0, 0 the share is 110, so segment 2 starts at 210. When the fixed widths exceed the
  // bounds the share is 0, not negative.
  double share = flexible > 0 ? std::max(0.0, bounds().size.width - fixed) / flexible : 0;
  double x = 0;
  for (int i = 0; i < index; ++i) {
    const auto& s = segments_[static_cast<std::size_t>(i)];
    x += s.width > 0 ? s.width : share;
  }
  const auto& s = segments_[static_cast<std::size_t>(index)];
  return Rect(x, 0, s.width > 0 ? s.width : share, bounds().size.height);
}

int SegmentedControl::segmentAtPoint(Point point) const {
  for (int i = 0; i < numberOfSegments(); ++i) {
    Rect r = rectForSegmentAtIndex(i);
    // The right edge is excluded, so a point on a shared border belongs to the segment on its
    // right. Only x is compared.
    if (point.x >= r.minX() && point.x < r.maxX()) return i;
  }
  return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size) const {
  Font font = titleTextAttributesForState(ControlState::normal).font.value_or(Font::systemFontOfSize(13));
  double widest = 0;
  for (const auto& s : segments_) widest = std::max(widest, TextMeasure::sizeOfText(s.title, font).width);
  // Sizes the segments alike, by the widest title plus 16 points. Three segments whose widest
  // title is 44.3 need 60.3 * 3 = 180.9, rounded up to 181.
  return {std::ceil((widest + 16) * static_cast<double>(segments_.size())), 29};
}

void SegmentedControl::touchUpInsideAt(Point point) {
  int index = segmentAtPoint(point);
  if (index == kNoSegment || !isEnabledForSegmentAtIndex(index)) return;
  // A momentary control goes on here, so tapping the same segment again still sends the action.
  if (index == selected_ && !momentary_) return;
  // Stored before the action goes out, so that a handler reading selectedSegmentIndex sees the new
  // choice.
  selected_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvents::valueChanged);
}

std::string SegmentedControl::defaultAccessibilityLabel() const {
  return accessibilityLabelBeside(*this);
}

std::optional<std::string> SegmentedControl::defaultAccessibilityValue() const {
  // With nothing selected this is an empty string, not an absent value.
  return selected_ == kNoSegment ? std::string() : titleForSegmentAtIndex(selected_);
}

std::optional<View::AccessibilityPlace> SegmentedControl::accessibilityPlace() const {
  if (selected_ == kNoSegment) return std::nullopt;
  return AccessibilityPlace{selected_, numberOfSegments()};
}

unsigned SegmentedControl::defaultAccessibilityTraits() const {
  return AccessibilityTrait::adjustable | (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

bool SegmentedControl::chooseSegmentBy(int step) {
  if (!isEnabled()) return false;
  // With nothing selected the search starts at -1 + step: a step of 1 tries segment 0 first, while
  // -1 starts at -2 and ends at once with false. It does not wrap round at the ends.
  for (int i = selected_ + step; i >= 0 && i < numberOfSegments(); i += step) {
    if (!isEnabledForSegmentAtIndex(i)) continue;
    touchUpInsideAt(rectForSegmentAtIndex(i).center());
    return true;
  }
  return false;
}

std::vector<std::string> SegmentedControl::shownTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < numberOfSegments(); ++i) {
    std::string title = titleForSegmentAtIndex(i);
    if (!title.empty()) texts.push_back(std::move(title));
  }
  return texts;
}

std::optional<Rect> SegmentedControl::rectShowingText(const std::string& text) const {
  // A segment without a title would otherwise match an empty text. When titles repeat, the first
  // one is returned.
  if (text.empty()) return std::nullopt;
  for (int i = 0; i < numberOfSegments(); ++i)
    if (titleForSegmentAtIndex(i) == text) return rectForSegmentAtIndex(i);
  return std::nullopt;
}

}  // namespace ui
