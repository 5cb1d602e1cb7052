// A table's selection, by code and by a touch on a row.
#include "platform/ui/views/TableView.h"

#include <cmath>

namespace ui {

// Cells off screen need no call: configureCell reads selected_ when their rows come back.
void TableView::clearSelection() {
  for (const auto& ip : selected_)
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false);
  selected_.clear();
}

// Selection by code neither asks nor tells the delegate, unlike selectRowByUser. A call without a
// path clears the selection, also when several rows may be selected.
void TableView::selectRowAtIndexPathAnimatedScrollPosition(std::optional<IndexPath> indexPath, bool animated,
                                                           TableViewScrollPosition position) {
  ensureLoaded();
  if (!selectsMultiple() || !indexPath) {
    // The row about to be selected is left out, so that its cell does not animate off and on
    // again.
    for (const auto& ip : selected_)
      if (auto it = visible_.find(ip); it != visible_.end() && (!indexPath || ip != *indexPath))
        it->second->setSelectedAnimated(false, animated);
    selected_.clear();
  }
  if (!indexPath || !isValid(*indexPath)) return;
  selected_.insert(*indexPath);
  if (auto it = visible_.find(*indexPath); it != visible_.end())
    it->second->setSelectedAnimated(true, animated);
  if (position != TableViewScrollPosition::none)
    scrollToRowAtIndexPathAtScrollPositionAnimated(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated) {
  selected_.erase(indexPath);
  if (auto it = visible_.find(indexPath); it != visible_.end())
    it->second->setSelectedAnimated(false, animated);
}

// With several rows selected this is the first in path order, not the one selected last.
std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// The path a tap takes: the delegate may refuse or redirect it, old selections go with a call for
// each, and the new row is reported last.
void TableView::selectRowByUser(const IndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  if (editing_ ? !(allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_)
               : !allowsSelection_)
    return;
  auto s = self();
  std::optional<IndexPath> target = indexPath;
  // The delegate may answer with another row or with none, which refuses the selection. Its answer
  // is checked again below, as it need not name an existing row.
  if (auto d = tableDelegate(); d && s) target = d->tableViewWillSelectRowAtIndexPath(s, indexPath);
  if (!target || !isValid(*target)) return;
  const bool multiple = selectsMultiple();
  // With multiple selection a tap on a selected row takes it out again, and nothing is newly
  // selected.
  if (multiple && selected_.count(*target)) {
    deselectRowAtIndexPathAnimated(*target, false);
    if (auto d = tableDelegate(); d && s) d->tableViewDidDeselectRowAtIndexPath(s, *target);
    return;
  }
  if (!multiple) {
    // A copy is walked because deselecting erases from selected_, which would invalidate the
    // iterator of the running loop.
    auto previous = selected_;
    for (const auto& ip : previous) {
      if (ip == *target) continue;
      deselectRowAtIndexPathAnimated(ip, false);
      if (auto d = tableDelegate(); d && s) d->tableViewDidDeselectRowAtIndexPath(s, ip);
    }
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true);
  if (auto d = tableDelegate(); d && s) d->tableViewDidSelectRowAtIndexPath(s, *target);
}

void TableView::touchesBeganWithEvent(const TouchSet& touches, const Event*) {
  touched_.reset();
  touchHidConfirmation_ = false;
  touchSelects_ = false;
  if (touches.empty()) return;
  // While a delete confirmation is open, a touch just closes it. The flag makes the end of the
  // same touch do nothing, so the row under the finger is not selected too.
  if (swiped_) {
    hideDeleteConfirmation();
    touchHidConfirmation_ = true;
    return;
  }
  auto hit = touches.anyObject().view.lock();
  // Climbs from the view that was hit to the nearest cell around it and stops at the table. A
  // touch on a header or on empty space therefore leaves touched_ empty.
  for (View* v = hit.get(); v && v != this; v = v->superview().get()) {
    auto* cell = dynamic_cast<TableViewCell*>(v);
    if (!cell) continue;
    // The row is followed even when it may not be selected: a swipe along it may still delete it.
    touched_ = indexPathForCell(cell);
    if (!touched_) return;
    auto s = self();
    touchSelects_ =
        editing_ ? allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_ : allowsSelection_;
    // A row the delegate keeps from highlighting is not selected by this touch either, since the
    // end of the touch reads the same flag.
    if (auto d = tableDelegate(); d && s && touchSelects_)
      touchSelects_ = d->tableViewShouldHighlightRowAtIndexPath(s, *touched_);
    if (touchSelects_) cell->setHighlighted(true);
    return;
  }
}

// Decides what the touch was, in this order: a swipe, a finger that moved too far, a tap on the
// delete control, and last a tap that selects.
void TableView::touchesEndedWithEvent(const TouchSet& touches, const Event*) {
  if (touchHidConfirmation_ || !touched_ || touches.empty()) {
    touchHidConfirmation_ = false;
    touched_.reset();
    return;
  }
  // Copied and reset before anything else is called, so that the touch is over whatever the calls
  // below do.
  auto ip = *touched_;
  touched_.reset();
  auto keep = weak_from_this().lock();
  auto it = visible_.find(ip);
  if (it != visible_.end()) it->second->setHighlighted(false);
  const Touch& touch = touches.anyObject();
  const Point travel = touch.location - touch.startLocation;
  // Both conditions count: a long drag that goes further down than sideways is no swipe.
  if (std::abs(travel.x) >= kSwipeDistance && std::abs(travel.x) > std::abs(travel.y)) {
    // A swipe along the row: leftwards out of editing offers the delete; it never selects.
    if (travel.x < 0 && !editing_) showDeleteConfirmationForRowAtIndexPath(ip);
    return;
  }
  // A finger that wandered off the spot is no tap.
  if (std::hypot(travel.x, travel.y) > kTapSlop) return;
  if (editing_ && it != visible_.end() &&
      it->second->editingControl() == TableViewCellEditingControl::deleteControl) {
    const auto& control = it->second->editingControlView();
    const Point at = touch.locationInView(it->second.get());
    // The tap must fall in the strip at the cell's left edge, and the control's frame is stretched
    // by 8 above and below to make it easier to hit.
    if (control && at.x < TableViewCell::kEditingIndent && control->frame().insetBy(0, -8).contains(at)) {
      showDeleteConfirmationForRowAtIndexPath(ip);
      return;
    }
  }
  if (touchSelects_) selectRowByUser(ip);
}

// Takes the highlight off without selecting. touchSelects_ may stay set, as the next touch resets
// it before use.
void TableView::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  touchHidConfirmation_ = false;
  if (!touched_) return;
  if (auto it = visible_.find(*touched_); it != visible_.end()) it->second->setHighlighted(false);
  touched_.reset();
}

}  // namespace ui
