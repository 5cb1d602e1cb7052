/*
 * Turns the answers of the data source and delegate into section geometry, and keeps the cells and
 * section views that go with it. Loading is lazy: queries call ensureLoaded, which runs
 * loadGeometry once to count rows and then computeHeights to place them. Replacing the data source
 * or delegate clears loaded_, while a changed height only reruns computeHeights on the known
 * counts. Cells on show live in visible_ and pass through enqueue into the reuse pools. Positions
 * are in content coordinates, so scrolling alone doesn't alter them.
 */
#include "platform/ui/views/TableView.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace ui {

namespace {

// Gap above and below each section of a grouped table that names no header or footer.
constexpr double kGroupedGap = 18;
// Also the default footer height of the plain style and the initial height of title views in both
// styles; the height a section really reserves comes from computeHeights.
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

// Null while no shared_ptr owns the table, as during construction. Callers check for that before
// passing the table to the delegate or data source.
std::shared_ptr<TableView> TableView::self() {
  return std::static_pointer_cast<TableView>(weak_from_this().lock());
}

// Cells from the old source are retired at once, but the new source is not asked for anything
// until the geometry is next needed.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  if (loaded_) discardVisibleCells();
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = d;
  // The scroll view needs the same delegate as its own base type, so the object is locked for the
  // conversion; the table keeps a typed weak reference besides. Neither step here extends the
  // delegate's life.
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
  if (loaded_) discardVisibleCells();
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  // Before the first load there are no sections to measure, and loadGeometry will pick up the new
  // value anyway.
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

// Separators take no height of their own in computeHeights, so a new layout is enough.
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
  // The old view may have been moved to another parent meanwhile; it is detached only if it still
  // belongs to this table.
  if (tableHeaderView_ && tableHeaderView_->superview().get() == this)
    tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Section tops start below this view, so a different height shifts all of them.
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
  // Index 0 puts it behind the other subviews. It adds nothing to the content height, so no
  // heights are recomputed.
  if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
  setNeedsLayout();
}
// Any offset change, by finger or by code, closes an open delete confirmation.
void TableView::contentOffsetDidChange() {
  ScrollView::contentOffsetDidChange();
  hideDeleteConfirmation();
}

void TableView::registerCellFactoryForCellReuseIdentifier(CellFactory factory,
                                                          const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

// Takes the most recently pooled cell and resets it before handing it out. The cell leaves the
// pool, so it can't be given to two rows.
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
  // A new cell gets its row's size before the data source fills it. A pooled cell returns above
  // with the frame it had.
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

// Drops both cached views of one section, so the next headerView or footerView call asks again.
// Heights are left as they were until computeHeights runs.
void TableView::forgetSectionViews(int section) {
  for (auto* views : {&headerViews_, &footerViews_}) {
    auto it = views->find(section);
    if (it == views->end()) continue;
    if (it->second && it->second->superview().get() == this) it->second->removeFromSuperview();
    views->erase(it);
  }
}

void TableView::loadGeometry() {
  // Set before the data source is called, so that a callback asking the table for its counts
  // doesn't start a second load from ensureLoaded.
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
    // One more offset than rows: the last is the total height. A section with no rows still holds
    // a single 0, which keeps rows() at 0 and rowsBottom() valid.
    sections_[static_cast<std::size_t>(i)].rowOffsets.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  }
  computeHeights();
}

// The delegate's view wins over the data source's title. A null result is cached too, so a section
// without a header is not asked about again until the cache is cleared. The view is not added to
// the table here.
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

// Walks the sections downwards, each starting where the previous one ends. With a 50-point table
// header, a plain section with a titled header (22), three 44-point rows and no footer has top 50,
// rows from 72, offsets 0, 44, 88, 132 and bottom 204, where the next section begins.
void TableView::computeHeights() {
  auto d = tableDelegate();
  auto s = self();
  double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    Section& sec = sections_[i];
    int index = static_cast<int>(i);
    sec.top = y;
    double h = d && s ? d->tableViewHeightForHeaderInSection(s, index) : kTableViewAutomaticDimension;
    // Any negative height means automatic, while 0 is a real answer that hides the header. In the
    // automatic case a grouped section keeps its gap even without a header view, but a plain one
    // collapses to 0.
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

// The delegate is told before the cell enters the pool, so a dequeue made inside that callback
// can't return this same cell.
void TableView::enqueue(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  auto s = self();
  if (auto d = tableDelegate(); d && s) d->tableViewDidEndDisplayingCellForRowAtIndexPath(s, cell, ip);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::discardVisibleCells() {
  hideDeleteConfirmation();
  // The map is emptied before the delegate hears of any cell, so callbacks that look at visible_
  // don't find retired cells or disturb this loop.
  auto cells = std::move(visible_);
  visible_.clear();
  for (auto& [ip, cell] : cells) enqueue(ip, cell);
}

void TableView::reloadData() {
  // Holds the table alive in case a delegate or data source callback releases the last other
  // reference.
  auto keep = weak_from_this().lock();
  selected_.clear();
  loadGeometry();
  discardVisibleCells();
  setNeedsLayout();
}

// Checks against the counts last loaded and doesn't load by itself, so call ensureLoaded first.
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

// Spans header, rows and footer. An unknown section gives a default Rect, as in the other rect
// queries.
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
  // The height is the difference between neighbouring offsets. In a section whose rows start at 72
  // with offsets 0, 44, 88, row 1 is at y 116 and 44 high.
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

// Uses only the y coordinate; a point over a header, a footer or a gap gives no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLoaded();
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (point.y < s.rowsTop() || point.y >= s.rowsBottom()) continue;
    double local = point.y - s.rowsTop();
    // The first offset beyond the point, less one, is the row. With offsets 0, 44, 88, a local y
    // of 44 finds 88 at position 2, hence row 1: a shared edge belongs to the lower row. Rows of
    // zero height are passed over.
    auto it = std::upper_bound(s.rowOffsets.begin(), s.rowOffsets.end(), local);
    int row = static_cast<int>(it - s.rowOffsets.begin()) - 1;
    if (row >= 0 && row < s.rows()) return IndexPath{static_cast<int>(i), row};
  }
  return std::nullopt;
}

// Compares by identity and, unlike the queries below, doesn't lay out first, so it answers for the
// cells as they stand.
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
    // A rectangle that begins above the rows makes the search yield -1, which is raised to row 0.
    // With rows from 72 and offsets 0, 44, 88, 132, a rectangle from 100 to 170 becomes 28 to 98
    // and takes rows 0, 1 and 2.
    int row = std::max(0, static_cast<int>(it - s.rowOffsets.begin()) - 1);
    for (; row < s.rows() && s.rowOffsets[static_cast<std::size_t>(row)] < b; ++row) {
      if (s.rowOffsets[static_cast<std::size_t>(row) + 1] > a)
        out.push_back(IndexPath{static_cast<int>(i), row});
    }
  }
  return out;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  // Pending layout runs first, since it may change which rows have cells.
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> out;
  // The map is sorted by index path, so the cells come out in that order.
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
  // A cached view isn't necessarily on show: computeHeights may have fetched it just to learn
  // whether the section has a header. Being a subview of the table is what counts.
  if (it == headerViews_.end() || !it->second || it->second->superview().get() != this) return nullptr;
  return it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  layoutIfNeeded();
  auto it = footerViews_.find(section);
  if (it == footerViews_.end() || !it->second || it->second->superview().get() != this) return nullptr;
  return it->second;
}

}  // namespace ui
