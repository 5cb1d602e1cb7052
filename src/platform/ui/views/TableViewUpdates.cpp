// A table's rows and sections changed in place: reloaded, inserted or deleted, alone or between
// beginUpdates and endUpdates, checked against the data source's new counts.
#include "platform/ui/views/TableView.h"

#include <algorithm>
#include <sstream>

#include "platform/base/Log.h"

namespace ui {

// Fetches no cell itself: each named row on screen gives its cell up, and the next layout pass
// asks the data source for a new one. Named rows off screen need no more than the new heights. The
// selection is kept.
void TableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation) {
  ensureLoaded();
  computeHeights();
  for (const auto& ip : indexPaths) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    enqueue(ip, cell);
  }
  setNeedsLayout();
}

// Used when the caller's change and the data source disagree. Going on would leave offsets and
// cells for rows that do not exist, so everything is read again.
void TableView::failUpdate(const std::string& why) {
  base::logError("table: " + why + "; reloading the whole table");
  reloadData();
}

// A result means the table is loaded, the section count still matches sections_ and no delete
// confirmation is open. With null the case has already been dealt with, by a reload or a coming
// layout, and the caller just returns.
std::shared_ptr<TableViewDataSource> TableView::dataSourceForUpdate(const std::string& what) {
  // Never shown yet: the first layout reads the data source as it is now.
  if (!loaded_) {
    setNeedsLayout();
    return nullptr;
  }
  auto ds = dataSource();
  auto s = self();
  if (!ds || !s) {
    reloadData();
    return nullptr;
  }
  hideDeleteConfirmation();
  const int count = std::max(0, ds->numberOfSectionsInTableView(s));
  if (count != static_cast<int>(sections_.size())) {
    failUpdate("the data source has " + std::to_string(count) + " sections instead of " +
               std::to_string(sections_.size()) + " after " + what);
    return nullptr;
  }
  return ds;
}

void TableView::reloadSectionsWithRowAnimation(const std::vector<int>& sections, TableViewRowAnimation) {
  auto keep = weak_from_this().lock();
  auto ds = dataSourceForUpdate("sections were reloaded");
  if (!ds) return;
  auto s = self();
  const int count = static_cast<int>(sections_.size());
  // All the numbers are checked before anything changes, so a bad one does not leave some sections
  // reloaded and others not.
  for (int section : sections) {
    if (section < 0 || section >= count)
      return failUpdate("no section " + std::to_string(section) + " to reload");
  }
  for (int section : sections) {
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (it->first.section != section) {
        ++it;
        continue;
      }
      auto ip = it->first;
      auto cell = it->second;
      it = visible_.erase(it);
      enqueue(ip, cell);
    }
    // The rows may be different ones now, so an old path could select the wrong row.
    std::erase_if(selected_, [section](const IndexPath& ip) { return ip.section == section; });
    forgetSectionViews(section);
    const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(s, section));
    // There is one offset more than there are rows: 3 rows take 4 entries, and an empty section
    // still has 1. The zeros hold the place until the heights are computed after the loop.
    sections_[static_cast<std::size_t>(section)].rowOffsets.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  }
  computeHeights();
  setNeedsLayout();
}

// Neither the paths nor the animation is used: the new rows come in through a full reload.
void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>&, TableViewRowAnimation) {
  reloadData();
}

// Works in two stages. First the paths and the new counts are checked with nothing changed; then
// cells and selection move to their new paths and the offsets are set up again.
void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation animation) {
  auto keep = weak_from_this().lock();
  auto ds = dataSourceForUpdate("rows were deleted");
  if (!ds) return;
  auto s = self();
  // Deleted rows by section. The set is sorted, which the count of rows above relies on, and its
  // insert reveals a row named twice.
  std::map<int, std::set<int>> gone;
  for (const auto& ip : indexPaths) {
    std::ostringstream row;
    row << ip;
    if (!isValid(ip)) return failUpdate("no row " + row.str() + " to delete");
    if (!gone[ip.section].insert(ip.row).second) return failUpdate("row " + row.str() + " deleted twice");
  }
  // The counts are kept from the check and used again for the offsets below, so the data source is
  // asked once per section.
  std::vector<int> rowsAfter(sections_.size());
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const int section = static_cast<int>(i);
    const int before = sections_[i].rows();
    const int deleted = gone.count(section) ? static_cast<int>(gone[section].size()) : 0;
    rowsAfter[i] = std::max(0, ds->tableViewNumberOfRowsInSection(s, section));
    // A section of 5 rows with 2 deleted must now have 3, and a section with no deletion must have
    // as many as before.
    if (rowsAfter[i] != before - deleted)
      return failUpdate("section " + std::to_string(section) + " had " + std::to_string(before) +
                        " rows and " + std::to_string(deleted) +
                        " were deleted, but the data source now has " + std::to_string(rowsAfter[i]));
  }

  // The rows below a deleted one move up by the deleted rows above them.
  auto moved = [&gone](const IndexPath& ip) -> std::optional<IndexPath> {
    auto it = gone.find(ip.section);
    if (it == gone.end()) return ip;
    if (it->second.count(ip.row)) return std::nullopt;
    // With rows 1 and 3 deleted, row 4 has two above it and becomes 2, row 2 becomes 1 and row 0
    // stays.
    const auto above = std::distance(it->second.begin(), it->second.lower_bound(ip.row));
    return IndexPath{ip.section, ip.row - static_cast<int>(above)};
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> stay;
  // visible_ is emptied first and the moved cells are gathered in a map of their own. Moved in
  // place, row 2 could land on the entry of row 1 before that one was handled.
  for (auto& [ip, cell] : std::exchange(visible_, {})) {
    if (auto to = moved(ip)) {
      stay[*to] = cell;
    } else {
      fadeOut(ip, cell, animation);
    }
  }
  visible_ = std::move(stay);
  // The selection follows its rows to their new paths, and deleted rows drop out of it without a
  // call to the delegate.
  std::set<IndexPath> selected;
  for (const auto& ip : selected_)
    if (auto to = moved(ip)) selected.insert(*to);
  selected_ = std::move(selected);
  // A touch under way remembers a path from before the deletion, which may now belong to another
  // row.
  touched_.reset();
  for (std::size_t i = 0; i < sections_.size(); ++i)
    sections_[i].rowOffsets.assign(static_cast<std::size_t>(rowsAfter[i]) + 1, 0.0);
  computeHeights();
  setNeedsLayout();
}

void TableView::fadeOut(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell,
                        TableViewRowAnimation animation) {
  if (animation == TableViewRowAnimation::none) return enqueue(ip, cell);
  // The cell stays where it was, invisible and untouchable, until its fade ends; then it can be reused.
  std::weak_ptr<View> weak = weak_from_this();
  // The completion runs later, so it holds its own copies of path and cell. It holds the table
  // weakly, so a fade does not keep a released table alive.
  View::animate(
      kRowAnimationDuration, [&cell] { cell->setAlpha(0); },
      [weak, ip, cell](bool) {
        // Made opaque again before it is queued, or the next row to use the cell would be
        // invisible.
        cell->setAlpha(1);
        if (auto table = std::static_pointer_cast<TableView>(weak.lock())) {
          table->enqueue(ip, cell);
        } else {
          cell->removeFromSuperview();
        }
      });
}

void TableView::insertSectionsWithRowAnimation(const std::vector<int>&, TableViewRowAnimation) {
  reloadData();
}

void TableView::deleteSectionsWithRowAnimation(const std::vector<int>&, TableViewRowAnimation) {
  reloadData();
}

// Only counts the nesting: the reloads, inserts and deletes above do not look at the depth.
void TableView::beginUpdates() {
  ++updateDepth_;
}

void TableView::endUpdates() {
  // An endUpdates without its beginUpdates leaves the depth at 0, so later pairs still balance.
  if (updateDepth_ > 0) --updateDepth_;
  // Inner pairs end here; the work is done once, by the outermost. A table not loaded yet has
  // nothing to bring up to date.
  if (updateDepth_ > 0 || !loaded_) return;
  auto ds = dataSource();
  auto s = self();
  bool sameCounts = ds && s && ds->numberOfSectionsInTableView(s) == static_cast<int>(sections_.size());
  for (std::size_t i = 0; sameCounts && i < sections_.size(); ++i)
    sameCounts = ds->tableViewNumberOfRowsInSection(s, static_cast<int>(i)) == sections_[i].rows();
  // With equal counts the cells stay and just the heights are read again, so an empty pair of
  // beginUpdates and endUpdates refreshes row heights. Otherwise the cells on screen may belong to
  // other rows and are given up with the old geometry.
  if (sameCounts) {
    computeHeights();
  } else {
    loadGeometry();
    discardVisibleCells();
  }
  setNeedsLayout();
}

}  // namespace ui
