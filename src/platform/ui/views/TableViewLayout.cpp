// A table's visible rows and section views laid out as it scrolls, each cell configured as it comes, and
// the scroll that brings a row into view.
#include "platform/ui/views/TableView.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace ui {

// Runs for rows already on screen as well as for new ones, on each layout pass. That is how a
// changed height, editing mode or selection reaches a cell that stays in place.
void TableView::configureCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
  Rect r = rectForRowAtIndexPath(ip);
  cell->setFrame(r);
  auto control = TableViewCellEditingControl::none;
  if (editing_) {
    const auto style = editingStyleForRowAtIndexPath(ip);
    // The circle wins over the delete control: with multiple selection allowed, a row of
    // deleteStyle gets the circle. A row whose style is none gets no control either way.
    if (allowsMultipleSelectionDuringEditing_ && style != TableViewCellEditingStyle::none) {
      control = TableViewCellEditingControl::selectionCircle;
    } else if (style == TableViewCellEditingStyle::deleteStyle) {
      control = TableViewCellEditingControl::deleteControl;
    }
  }
  cell->setEditingControl(control);
  bool selected = selected_.count(ip) > 0;
  // A reused cell may still carry the state of an earlier row, so selected_ decides, and the cell
  // is touched only where it differs.
  if (cell->isSelected() != selected) cell->setSelected(selected);
  cell->placeSeparator(separatorStyle_ != TableViewCellSeparatorStyle::none && r.size.height > 0,
                       separatorInset_, separatorColor_);
}

// Compares the wanted rows with visible_ and changes the difference. If rows 0 to 9 are on screen
// and 2 to 11 are wanted, 0 and 1 are queued, 2 to 9 are configured again, and 10 and 11 are asked
// of the data source.
void TableView::layoutCells(const Rect& visible) {
  auto wanted = indexPathsForRowsInRect(visible);
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  // Rows that left the bounds give their cells back first, so that the rows coming in can reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    // Path and cell are copied first, since the erase below destroys the map entry that holds
    // them.
    auto ip = it->first;
    auto cell = it->second;
    if (swiped_ == ip) hideDeleteConfirmation();
    it = visible_.erase(it);
    enqueue(ip, cell);
  }
  auto ds = dataSource();
  auto s = self();
  // New cells go in at index 1 above a background view that is in the table, else at 0. Either way
  // they land under the section headers already there.
  std::size_t below = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
  for (const auto& ip : wanted) {
    auto it = visible_.find(ip);
    if (it != visible_.end()) {
      configureCell(ip, it->second);
      continue;
    }
    if (!ds || !s) break;
    auto cell = ds->tableViewCellForRowAtIndexPath(s, ip);
    if (!cell) {
      // The row stays empty and gets no entry in visible_, so the next layout pass asks for its
      // cell again.
      base::logError("table: the data source gave no cell");
      continue;
    }
    configureCell(ip, cell);
    cell->setNeedsLayout();
    insertSubviewAtIndex(cell, below);
    visible_[ip] = cell;
    // Told last, when the cell is configured, in the table and listed in visible_, so the delegate
    // can change it or look it up.
    if (auto d = tableDelegate()) d->tableViewWillDisplayCellForRowAtIndexPath(s, cell, ip);
  }
}

void TableView::layoutHeaders(const Rect& visible) {
  double width = bounds().size.width;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& sec = sections_[i];
    int index = static_cast<int>(i);
    Rect header(0, sec.top, width, sec.headerHeight);
    if (style_ == TableViewStyle::plain && sec.headerHeight > 0) {
      // Pinned under the top edge while the section is on screen, pushed up by the next section.
      double pinned = std::max(sec.top, visible.minY() + contentInset().top);
      // For a 30 high header of a section from 100 to 400 without inset: with the visible top at
      // 250 it sits at 250. At 385 it sits at min(385, 370) = 370, and its last 15 points show.
      header.origin.y = std::min(pinned, sec.bottom() - sec.headerHeight);
    }
    bool show = sec.headerHeight > 0 && header.intersects(visible);
    // For a section out of sight only a view that already exists is looked up. The count comes
    // first because operator[] would add an empty entry.
    auto hv = show ? headerView(index) : (headerViews_.count(index) ? headerViews_[index] : nullptr);
    if (hv) {
      if (show) {
        hv->setFrame(header);
        if (hv->superview().get() != this)
          addSubview(hv);
        else
          bringSubviewToFront(hv);
      } else if (hv->superview().get() == this) {
        hv->removeFromSuperview();
      }
    }
    // Footers are not pinned in either style; they scroll along right after the section's rows.
    Rect footer(0, sec.rowsBottom(), width, sec.footerHeight);
    bool showFooter = sec.footerHeight > 0 && footer.intersects(visible);
    auto fv = showFooter ? footerView(index) : (footerViews_.count(index) ? footerViews_[index] : nullptr);
    if (fv) {
      if (showFooter) {
        fv->setFrame(footer);
        if (fv->superview().get() != this) addSubview(fv);
      } else if (fv->superview().get() == this) {
        fv->removeFromSuperview();
      }
    }
  }
}

void TableView::layoutSubviews() {
  // Data source and delegate are called during layout and may drop the last outside reference to
  // the table; this one holds it until the end.
  auto keep = weak_from_this().lock();
  ensureLoaded();
  Rect visible = bounds();
  if (contentSize().width != visible.size.width) setContentSize({visible.size.width, contentSize().height});
  if (backgroundView_) backgroundView_->setFrame(visible);
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(Rect(0, 0, visible.size.width, f.size.height));
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    // Without sections the footer follows the table header, whose frame was set just above, or
    // starts at 0.
    double top = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                                   : sections_.back().bottom();
    tableFooterView_->setFrame(Rect(0, top, visible.size.width, f.size.height));
  }
  // Cells before headers: the headers are then raised over the rows they cover.
  layoutCells(visible);
  layoutHeaders(visible);
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                               TableViewScrollPosition position,
                                                               bool animated) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  Rect row = rectForRowAtIndexPath(indexPath);
  // In the plain style a pinned header covers the top of the view, so a row brought to the top
  // must stop below it.
  double pinned = style_ == TableViewStyle::plain
                      ? sections_[static_cast<std::size_t>(indexPath.section)].headerHeight
                      : 0;
  EdgeInsets inset = contentInset();
  double height = bounds().size.height;
  double top = row.minY() - pinned - inset.top;
  double bottom = row.maxY() - height + inset.bottom;
  double y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::top:
      y = top;
      break;
    case TableViewScrollPosition::middle:
      y = row.midY() - (height - inset.top - inset.bottom) / 2 - inset.top;
      break;
    case TableViewScrollPosition::bottom:
      y = bottom;
      break;
    case TableViewScrollPosition::none:
      // Moves as little as needed. For a row from 500 to 544, a pinned header of 30, a height of
      // 480 and no insets, top is 470 and bottom 64: an offset of 100 stays, 0 becomes 64 and 600
      // becomes 470.
      if (y > top)
        y = top;
      else if (y < bottom)
        y = bottom;
      break;
  }
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  setContentOffsetAnimated({contentOffset().x, std::clamp(y, lo.y, hi.y)}, animated);
}

}  // namespace ui
