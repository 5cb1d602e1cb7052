#include "platform/ui/views/TableView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/base/Log.h"

namespace ui {

namespace {

// Gap above and below each section of a grouped table that names no header or footer.
constexpr double kGroupedGap = 18;
constexpr double kPlainHeaderHeight = 22;

std::shared_ptr<View> titleView(const std::string& title, TableViewStyle style, bool header) {
  auto view = View::create(Rect(0, 0, 320, kPlainHeaderHeight));
  if (style == TableViewStyle::plain) view->setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
  auto label = Label::create(Rect(15, 0, 290, kPlainHeaderHeight));
  label->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  label->setText(title);
  label->setFont(header && style == TableViewStyle::plain ? Font::boldSystemFontOfSize(14)
                                                          : Font::systemFontOfSize(13));
  label->setTextColor(style == TableViewStyle::plain ? Color::blackColor()
                                                     : Color::colorWithWhiteAlpha(0.43, 1));
  view->addSubview(label);
  return view;
}

}  // namespace

std::shared_ptr<TableView> TableView::create(Rect frame, TableViewStyle style) {
  return std::make_shared<TableView>(frame, style);
}

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::plain ? kPlainHeaderHeight : kGroupedGap),
      sectionFooterHeight_(style == TableViewStyle::plain ? kPlainHeaderHeight : kGroupedGap) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableViewStyle::plain ? Color::whiteColor() : Color::rgb255(239, 239, 244));
}

std::shared_ptr<TableView> TableView::self() {
  return std::static_pointer_cast<TableView>(weak_from_this().lock());
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  if (loaded_) discardVisibleCells();
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = d;
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
  if (loaded_) discardVisibleCells();
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  if (loaded_) computeHeights();
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double h) {
  sectionHeaderHeight_ = h;
  if (loaded_) computeHeights();
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double h) {
  sectionFooterHeight_ = h;
  if (loaded_) computeHeights();
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
  separatorStyle_ = s;
  setNeedsLayout();
}

void TableView::setSeparatorColor(const Color& c) {
  separatorColor_ = c;
  setNeedsLayout();
}

void TableView::setSeparatorInset(const EdgeInsets& e) {
  separatorInset_ = e;
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_ && tableHeaderView_->superview().get() == this)
    tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (loaded_) computeHeights();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_ && tableFooterView_->superview().get() == this)
    tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) computeHeights();
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setEditingAnimated(bool editing, bool) {
  hideDeleteConfirmation();
  if (editing == editing_) return;
  auto keep = weak_from_this().lock();
  editing_ = editing;
  clearSelection();
  // The visible rows take or drop their editing controls now; rows coming in get them as they come.
  for (const auto& [ip, cell] : visible_) configureCell(ip, cell);
  setNeedsLayout();
}

void TableView::setAllowsMultipleSelectionDuringEditing(bool a) {
  allowsMultipleSelectionDuringEditing_ = a;
  if (!editing_) return;
  for (const auto& [ip, cell] : visible_) configureCell(ip, cell);
}

void TableView::clearSelection() {
  for (const auto& ip : selected_)
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false);
  selected_.clear();
}

TableViewCellEditingStyle TableView::editingStyleForRowAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  auto s = self();
  auto ds = dataSource();
  if (!s || !ds || !isValid(indexPath) || !ds->tableViewCanEditRowAtIndexPath(s, indexPath))
    return TableViewCellEditingStyle::none;
  auto d = tableDelegate();
  return d ? d->tableViewEditingStyleForRowAtIndexPath(s, indexPath) : TableViewCellEditingStyle::deleteStyle;
}

bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath) {
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  if (it == visible_.end() ||
      editingStyleForRowAtIndexPath(indexPath) != TableViewCellEditingStyle::deleteStyle)
    return false;
  hideDeleteConfirmation();
  auto s = self();
  std::string title = "删除";
  if (auto d = tableDelegate(); d && s)
    title = d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(s, indexPath);
  std::weak_ptr<View> weak = weak_from_this();
  auto cell = it->second;
  std::weak_ptr<View> weakCell = cell;
  swiped_ = indexPath;
  cell->showDeleteConfirmation(title, [weak, weakCell] {
    auto table = std::static_pointer_cast<TableView>(weak.lock());
    auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
    if (!table || !c) return;
    // The row the button stands on now, which earlier deletes may have moved.
    if (auto ip = table->indexPathForCell(c.get())) table->commitDelete(*ip);
  });
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!swiped_) return;
  if (auto it = visible_.find(*swiped_); it != visible_.end()) it->second->hideDeleteConfirmation();
  swiped_.reset();
}

void TableView::commitDelete(const IndexPath& ip) {
  auto keep = weak_from_this().lock();
  hideDeleteConfirmation();
  auto s = self();
  if (auto ds = dataSource(); ds && s)
    ds->tableViewCommitEditingStyleForRowAtIndexPath(s, TableViewCellEditingStyle::deleteStyle, ip);
}

void TableView::contentOffsetDidChange() {
  ScrollView::contentOffsetDidChange();
  hideDeleteConfirmation();
}

void TableView::registerCellFactoryForCellReuseIdentifier(CellFactory factory,
                                                          const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifierForIndexPath(
    const std::string& identifier, const IndexPath& indexPath) {
  if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
  auto factory = factories_.find(identifier);
  if (factory == factories_.end()) {
    base::logError("table: no cell class registered for \"" + identifier + "\"");
    return nullptr;
  }
  auto cell = factory->second(identifier);
  if (cell) cell->setFrame(Rect(0, 0, bounds().size.width, rectForRowAtIndexPath(indexPath).size.height));
  return cell;
}

std::size_t TableView::reusableCellCount() const {
  std::size_t n = 0;
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

void TableView::ensureLoaded() {
  if (!loaded_) loadGeometry();
}

void TableView::forgetSectionViews(int section) {
  for (auto* views : {&headerViews_, &footerViews_}) {
    auto it = views->find(section);
    if (it == views->end()) continue;
    if (it->second && it->second->superview().get() == this) it->second->removeFromSuperview();
    views->erase(it);
  }
}

void TableView::loadGeometry() {
  loaded_ = true;
  // Views the delegate gave for the old sections leave with them, so a new answer is not drawn twice.
  for (auto* views : {&headerViews_, &footerViews_}) {
    for (auto& [section, view] : *views)
      if (view && view->superview().get() == this) view->removeFromSuperview();
    views->clear();
  }
  auto ds = dataSource();
  auto s = self();
  int count = ds && s ? std::max(0, ds->numberOfSectionsInTableView(s)) : 0;
  sections_.assign(static_cast<std::size_t>(count), Section{});
  for (int i = 0; i < count; ++i) {
    int rows = std::max(0, ds->tableViewNumberOfRowsInSection(s, i));
    sections_[static_cast<std::size_t>(i)].rowOffsets.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  }
  computeHeights();
}

std::shared_ptr<View> TableView::headerView(int section) {
  auto it = headerViews_.find(section);
  if (it != headerViews_.end()) return it->second;
  std::shared_ptr<View> view;
  auto s = self();
  if (auto d = tableDelegate(); d && s) view = d->tableViewViewForHeaderInSection(s, section);
  if (!view) {
    if (auto ds = dataSource(); ds && s) {
      if (auto title = ds->tableViewTitleForHeaderInSection(s, section))
        view = titleView(*title, style_, true);
    }
  }
  headerViews_[section] = view;
  return view;
}

std::shared_ptr<View> TableView::footerView(int section) {
  auto it = footerViews_.find(section);
  if (it != footerViews_.end()) return it->second;
  std::shared_ptr<View> view;
  auto s = self();
  if (auto d = tableDelegate(); d && s) view = d->tableViewViewForFooterInSection(s, section);
  if (!view) {
    if (auto ds = dataSource(); ds && s) {
      if (auto title = ds->tableViewTitleForFooterInSection(s, section))
        view = titleView(*title, style_, false);
    }
  }
  footerViews_[section] = view;
  return view;
}

void TableView::computeHeights() {
  auto d = tableDelegate();
  auto s = self();
  double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    Section& sec = sections_[i];
    int index = static_cast<int>(i);
    sec.top = y;
    double h = d && s ? d->tableViewHeightForHeaderInSection(s, index) : kTableViewAutomaticDimension;
    if (h < 0) {
      bool has = headerView(index) != nullptr;
      h = has ? sectionHeaderHeight_ : (style_ == TableViewStyle::grouped ? sectionHeaderHeight_ : 0);
    }
    sec.headerHeight = h;
    for (int r = 0; r < sec.rows(); ++r) {
      double rh =
          d && s ? d->tableViewHeightForRowAtIndexPath(s, IndexPath{index, r}) : kTableViewAutomaticDimension;
      if (rh < 0) rh = rowHeight_;
      sec.rowOffsets[static_cast<std::size_t>(r) + 1] = sec.rowOffsets[static_cast<std::size_t>(r)] + rh;
    }
    double f = d && s ? d->tableViewHeightForFooterInSection(s, index) : kTableViewAutomaticDimension;
    if (f < 0) {
      bool has = footerView(index) != nullptr;
      f = has ? sectionFooterHeight_ : (style_ == TableViewStyle::grouped ? sectionFooterHeight_ : 0);
    }
    sec.footerHeight = f;
    y = sec.bottom();
  }
  if (tableFooterView_) y += tableFooterView_->frame().size.height;
  setContentSize({bounds().size.width, y});
}

void TableView::enqueue(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  auto s = self();
  if (auto d = tableDelegate(); d && s) d->tableViewDidEndDisplayingCellForRowAtIndexPath(s, cell, ip);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::discardVisibleCells() {
  hideDeleteConfirmation();
  auto cells = std::move(visible_);
  visible_.clear();
  for (auto& [ip, cell] : cells) enqueue(ip, cell);
}

void TableView::reloadData() {
  auto keep = weak_from_this().lock();
  selected_.clear();
  loadGeometry();
  discardVisibleCells();
  setNeedsLayout();
}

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

void TableView::failUpdate(const std::string& why) {
  base::logError("table: " + why + "; reloading the whole table");
  reloadData();
}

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
    std::erase_if(selected_, [section](const IndexPath& ip) { return ip.section == section; });
    forgetSectionViews(section);
    const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(s, section));
    sections_[static_cast<std::size_t>(section)].rowOffsets.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  }
  computeHeights();
  setNeedsLayout();
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>&, TableViewRowAnimation) {
  reloadData();
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation animation) {
  auto keep = weak_from_this().lock();
  auto ds = dataSourceForUpdate("rows were deleted");
  if (!ds) return;
  auto s = self();
  std::map<int, std::set<int>> gone;
  for (const auto& ip : indexPaths) {
    std::ostringstream row;
    row << ip;
    if (!isValid(ip)) return failUpdate("no row " + row.str() + " to delete");
    if (!gone[ip.section].insert(ip.row).second) return failUpdate("row " + row.str() + " deleted twice");
  }
  std::vector<int> rowsAfter(sections_.size());
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const int section = static_cast<int>(i);
    const int before = sections_[i].rows();
    const int deleted = gone.count(section) ? static_cast<int>(gone[section].size()) : 0;
    rowsAfter[i] = std::max(0, ds->tableViewNumberOfRowsInSection(s, section));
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
    const auto above = std::distance(it->second.begin(), it->second.lower_bound(ip.row));
    return IndexPath{ip.section, ip.row - static_cast<int>(above)};
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> stay;
  for (auto& [ip, cell] : std::exchange(visible_, {})) {
    if (auto to = moved(ip)) {
      stay[*to] = cell;
    } else {
      fadeOut(ip, cell, animation);
    }
  }
  visible_ = std::move(stay);
  std::set<IndexPath> selected;
  for (const auto& ip : selected_)
    if (auto to = moved(ip)) selected.insert(*to);
  selected_ = std::move(selected);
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
  View::animate(
      kRowAnimationDuration, [&cell] { cell->setAlpha(0); },
      [weak, ip, cell](bool) {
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

void TableView::beginUpdates() {
  ++updateDepth_;
}

void TableView::endUpdates() {
  if (updateDepth_ > 0) --updateDepth_;
  if (updateDepth_ > 0 || !loaded_) return;
  auto ds = dataSource();
  auto s = self();
  bool sameCounts = ds && s && ds->numberOfSectionsInTableView(s) == static_cast<int>(sections_.size());
  for (std::size_t i = 0; sameCounts && i < sections_.size(); ++i)
    sameCounts = ds->tableViewNumberOfRowsInSection(s, static_cast<int>(i)) == sections_[i].rows();
  if (sameCounts) {
    computeHeights();
  } else {
    loadGeometry();
    discardVisibleCells();
  }
  setNeedsLayout();
}

bool TableView::isValid(const IndexPath& ip) const {
  return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
         ip.row < sections_[static_cast<std::size_t>(ip.section)].rows();
}

int TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return sections_[static_cast<std::size_t>(section)].rows();
}

bool TableView::hasContentRows() {
  if (!ScrollView::hasContentRows()) return false;
  for (int section = 0; section < numberOfSections(); ++section)
    if (numberOfRowsInSection(section) > 0) return true;
  return false;
}

Rect TableView::rectForSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
  const Section& s = sections_[static_cast<std::size_t>(section)];
  return Rect(0, s.top, bounds().size.width, s.bottom() - s.top);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
  ensureLoaded();
  if (!isValid(ip)) return Rect();
  const Section& s = sections_[static_cast<std::size_t>(ip.section)];
  auto r = static_cast<std::size_t>(ip.row);
  return Rect(0, s.rowsTop() + s.rowOffsets[r], bounds().size.width, s.rowOffsets[r + 1] - s.rowOffsets[r]);
}

Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
  const Section& s = sections_[static_cast<std::size_t>(section)];
  return Rect(0, s.top, bounds().size.width, s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect();
  const Section& s = sections_[static_cast<std::size_t>(section)];
  return Rect(0, s.rowsBottom(), bounds().size.width, s.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLoaded();
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (point.y < s.rowsTop() || point.y >= s.rowsBottom()) continue;
    double local = point.y - s.rowsTop();
    auto it = std::upper_bound(s.rowOffsets.begin(), s.rowOffsets.end(), local);
    int row = static_cast<int>(it - s.rowOffsets.begin()) - 1;
    if (row >= 0 && row < s.rows()) return IndexPath{static_cast<int>(i), row};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
  ensureLoaded();
  std::vector<IndexPath> out;
  double y0 = rect.minY(), y1 = rect.maxY();
  if (y1 <= y0) return out;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.rowsBottom() <= y0 || s.rowsTop() >= y1 || s.rows() == 0) continue;
    double a = y0 - s.rowsTop(), b = y1 - s.rowsTop();
    auto it = std::upper_bound(s.rowOffsets.begin(), s.rowOffsets.end(), a);
    int row = std::max(0, static_cast<int>(it - s.rowOffsets.begin()) - 1);
    for (; row < s.rows() && s.rowOffsets[static_cast<std::size_t>(row)] < b; ++row) {
      if (s.rowOffsets[static_cast<std::size_t>(row) + 1] > a)
        out.push_back(IndexPath{static_cast<int>(i), row});
    }
  }
  return out;
}

void TableView::configureCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
  Rect r = rectForRowAtIndexPath(ip);
  cell->setFrame(r);
  auto control = TableViewCellEditingControl::none;
  if (editing_) {
    const auto style = editingStyleForRowAtIndexPath(ip);
    if (allowsMultipleSelectionDuringEditing_ && style != TableViewCellEditingStyle::none) {
      control = TableViewCellEditingControl::selectionCircle;
    } else if (style == TableViewCellEditingStyle::deleteStyle) {
      control = TableViewCellEditingControl::deleteControl;
    }
  }
  cell->setEditingControl(control);
  bool selected = selected_.count(ip) > 0;
  if (cell->isSelected() != selected) cell->setSelected(selected);
  cell->placeSeparator(separatorStyle_ != TableViewCellSeparatorStyle::none && r.size.height > 0,
                       separatorInset_, separatorColor_);
}

void TableView::layoutCells(const Rect& visible) {
  auto wanted = indexPathsForRowsInRect(visible);
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  // Rows that left the bounds give their cells back first, so that the rows coming in can reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    auto ip = it->first;
    auto cell = it->second;
    if (swiped_ == ip) hideDeleteConfirmation();
    it = visible_.erase(it);
    enqueue(ip, cell);
  }
  auto ds = dataSource();
  auto s = self();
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
      base::logError("table: the data source gave no cell");
      continue;
    }
    configureCell(ip, cell);
    cell->setNeedsLayout();
    insertSubviewAtIndex(cell, below);
    visible_[ip] = cell;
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
      header.origin.y = std::min(pinned, sec.bottom() - sec.headerHeight);
    }
    bool show = sec.headerHeight > 0 && header.intersects(visible);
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
    double top = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                                   : sections_.back().bottom();
    tableFooterView_->setFrame(Rect(0, top, visible.size.width, f.size.height));
  }
  layoutCells(visible);
  layoutHeaders(visible);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (const auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (const auto& [ip, cell] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  layoutIfNeeded();
  auto it = headerViews_.find(section);
  if (it == headerViews_.end() || !it->second || it->second->superview().get() != this) return nullptr;
  return it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footerViews_.find(section);
  if (it == footerViews_.end() || !it->second || it->second->superview().get() != this) return nullptr;
  return it->second;
}

void TableView::selectRowAtIndexPathAnimatedScrollPosition(std::optional<IndexPath> indexPath, bool animated,
                                                           TableViewScrollPosition position) {
  ensureLoaded();
  if (!selectsMultiple() || !indexPath) {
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

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                               TableViewScrollPosition position,
                                                               bool animated) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  Rect row = rectForRowAtIndexPath(indexPath);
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
      if (y > top)
        y = top;
      else if (y < bottom)
        y = bottom;
      break;
  }
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  setContentOffsetAnimated({contentOffset().x, std::clamp(y, lo.y, hi.y)}, animated);
}

void TableView::selectRowByUser(const IndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  if (editing_ ? !(allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_)
               : !allowsSelection_)
    return;
  auto s = self();
  std::optional<IndexPath> target = indexPath;
  if (auto d = tableDelegate(); d && s) target = d->tableViewWillSelectRowAtIndexPath(s, indexPath);
  if (!target || !isValid(*target)) return;
  const bool multiple = selectsMultiple();
  if (multiple && selected_.count(*target)) {
    deselectRowAtIndexPathAnimated(*target, false);
    if (auto d = tableDelegate(); d && s) d->tableViewDidDeselectRowAtIndexPath(s, *target);
    return;
  }
  if (!multiple) {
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
  if (swiped_) {
    hideDeleteConfirmation();
    touchHidConfirmation_ = true;
    return;
  }
  auto hit = touches.anyObject().view.lock();
  for (View* v = hit.get(); v && v != this; v = v->superview().get()) {
    auto* cell = dynamic_cast<TableViewCell*>(v);
    if (!cell) continue;
    // The row is followed even when it may not be selected: a swipe along it may still delete it.
    touched_ = indexPathForCell(cell);
    if (!touched_) return;
    auto s = self();
    touchSelects_ =
        editing_ ? allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_ : allowsSelection_;
    if (auto d = tableDelegate(); d && s && touchSelects_)
      touchSelects_ = d->tableViewShouldHighlightRowAtIndexPath(s, *touched_);
    if (touchSelects_) cell->setHighlighted(true);
    return;
  }
}

void TableView::touchesEndedWithEvent(const TouchSet& touches, const Event*) {
  if (touchHidConfirmation_ || !touched_ || touches.empty()) {
    touchHidConfirmation_ = false;
    touched_.reset();
    return;
  }
  auto ip = *touched_;
  touched_.reset();
  auto keep = weak_from_this().lock();
  auto it = visible_.find(ip);
  if (it != visible_.end()) it->second->setHighlighted(false);
  const Touch& touch = touches.anyObject();
  const Point travel = touch.location - touch.startLocation;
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
    if (control && at.x < TableViewCell::kEditingIndent && control->frame().insetBy(0, -8).contains(at)) {
      showDeleteConfirmationForRowAtIndexPath(ip);
      return;
    }
  }
  if (touchSelects_) selectRowByUser(ip);
}

void TableView::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  touchHidConfirmation_ = false;
  if (!touched_) return;
  if (auto it = visible_.find(*touched_); it != visible_.end()) it->second->setHighlighted(false);
  touched_.reset();
}

}  // namespace ui
