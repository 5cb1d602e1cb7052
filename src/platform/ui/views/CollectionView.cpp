/*
 * Shows a grid with cells just for the items that meet the bounds. Item counts from the data
 * source pass through loadLayout into the flow layout, which yields the content size;
 * layoutSubviews then compares the items the layout wants with visible_, pools the cells that left
 * and asks the data source for the missing ones. Loading is lazy, through ensureLoaded, and the
 * counts stand until reloadData or a new data source. Selection is held by index path in
 * selected_, apart from the cells, so it outlives a cell's trip through the pool. Touches end in
 * selectItemByUser.
 */
#include "platform/ui/views/CollectionView.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace ui {

std::shared_ptr<CollectionView> CollectionView::create(Rect frame,
                                                       std::shared_ptr<CollectionViewFlowLayout> layout) {
  return std::make_shared<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : CollectionViewFlowLayout::create()) {
  // Pull-to-refresh works on a short grid too.
  setAlwaysBounceVertical(true);
  setBackgroundColor(Color::blackColor());
}

std::shared_ptr<CollectionView> CollectionView::self() {
  return std::static_pointer_cast<CollectionView>(weak_from_this().lock());
}

// The old source's cells go to the pool at once, while the new source is first asked for its
// counts at the next ensureLoaded. The selection stays, unlike in reloadData.
void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
  dataSource_ = std::move(d);
  discardVisibleCells();
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  collectionDelegate_ = d;
  // The scroll view gets the same object as its own delegate type, so one delegate hears both
  // kinds of call. An already expired pointer locks to null and is passed on as null.
  ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(d.lock()));
}

void CollectionView::registerCellFactoryForCellWithReuseIdentifier(CellFactory factory,
                                                                   const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(
    const std::string& identifier, const IndexPath& indexPath) {
  std::shared_ptr<CollectionViewCell> cell;
  // The most recently pooled cell is taken first. A pooled cell is cleaned by prepareForReuse; a
  // new one is not, and it alone raises cellsMade_.
  if (auto it = pool_.find(identifier); it != pool_.end() && !it->second.empty()) {
    cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
  } else {
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
      base::logError("collection: no cell class registered for \"" + identifier + "\"");
      return nullptr;
    }
    cell = factory->second(identifier);
    if (!cell) return nullptr;
    ++cellsMade_;
  }
  cell->setFrame(frameForItemAtIndexPath(indexPath));
  return cell;
}

std::size_t CollectionView::reusableCellCount() const {
  std::size_t n = 0;
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

void CollectionView::ensureLoaded() {
  if (!loaded_) loadLayout();
}

void CollectionView::loadLayout() {
  // Set before the data source is called: if the source asks this view for its counts meanwhile,
  // ensureLoaded returns instead of starting a second load inside the first.
  loaded_ = true;
  itemCounts_.clear();
  auto ds = dataSource();
  auto s = self();
  // Without a data source, or before a shared pointer owns the view, the grid loads as empty.
  // Negative counts become 0 here and below.
  const int sections = ds && s ? std::max(0, ds->numberOfSectionsInCollectionView(s)) : 0;
  for (int i = 0; i < sections; ++i)
    itemCounts_.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(s, i)));
  layout_->prepare(bounds().width(), itemCounts_);
  setContentSize(layout_->contentSize());
}

void CollectionView::boundsSizeDidChange(Size oldSize) {
  ScrollView::boundsSizeDidChange(oldSize);
  // Rows depend on the width and not on the height, so a change of height alone keeps the layout.
  // The known counts are used again without asking the data source. Before the first load there is
  // nothing to redo.
  if (loaded_ && oldSize.width != bounds().width()) {
    layout_->prepare(bounds().width(), itemCounts_);
    setContentSize(layout_->contentSize());
  }
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell with an empty identifier is not pooled; the view just lets go of it.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::discardVisibleCells() {
  // visible_ is emptied before the cells are detached, so code reached while they leave their
  // superview finds no half-cleared map.
  auto cells = std::exchange(visible_, {});
  for (auto& [ip, cell] : cells) enqueue(cell);
}

void CollectionView::reloadData() {
  // Keeps the view alive through the data source calls, which might release its last owner. Counts
  // are fetched during this call, cells not until layoutSubviews.
  auto keep = weak_from_this().lock();
  selected_.clear();
  touched_.reset();
  discardVisibleCells();
  loadLayout();
  setNeedsLayout();
}

// Checks against itemCounts_ as it stands, so callers run ensureLoaded first. In a section of 3
// items, rows 0 to 2 are valid.
bool CollectionView::isValid(const IndexPath& ip) const {
  return ip.section >= 0 && ip.section < static_cast<int>(itemCounts_.size()) && ip.row >= 0 &&
         ip.row < itemCounts_[static_cast<std::size_t>(ip.section)];
}

int CollectionView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(itemCounts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(itemCounts_.size())) return 0;
  return itemCounts_[static_cast<std::size_t>(section)];
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  return layout_->frameForItemAtIndexPath(indexPath).value_or(Rect());
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  ensureLoaded();
  return layout_->indexPathForItemAtPoint(point);
}

// Searches visible_ by pointer, so a pooled or foreign cell gives nullopt.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

void CollectionView::layoutSubviews() {
  auto keep = weak_from_this().lock();
  ensureLoaded();
  const Rect visible = bounds();
  const auto wanted = layout_->indexPathsForItemsInRect(visible);
  // The set makes the membership test below quick; the vector keeps the layout's order for
  // creating cells.
  const std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  // Items that left the bounds give their cells back first, so that the items coming in can reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wantedSet.count(it->first)) {
      ++it;
      continue;
    }
    // This copy keeps the cell alive, since erasing the entry drops the map's reference before
    // enqueue runs.
    auto cell = it->second;
    it = visible_.erase(it);
    enqueue(cell);
  }
  auto ds = dataSource();
  auto s = self();
  for (const auto& ip : wanted) {
    const Rect frame = *layout_->frameForItemAtIndexPath(ip);
    if (auto it = visible_.find(ip); it != visible_.end()) {
      // A cell that stays may still have to move, for example after a change of width has spread
      // the columns differently.
      it->second->setFrame(frame);
      continue;
    }
    if (!ds || !s) break;
    auto cell = ds->collectionViewCellForItemAtIndexPath(s, ip);
    if (!cell) {
      base::logError("collection: the data source gave no cell");
      continue;
    }
    cell->setFrame(frame);
    // Restores the look from selected_: a reused cell had its flag cleared, and the item may have
    // been selected while it had no cell.
    cell->setSelected(selected_.count(ip) > 0);
    // Cells go under everything else the view holds (a pull-to-refresh strip).
    insertSubviewAtIndex(cell, 0);
    visible_[ip] = cell;
  }
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
  // Pending layout has to run first, or visible_ could still describe the previous bounds or data.
  // An item outside the bounds gives null.
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (const auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (const auto& [ip, cell] : visible_) out.push_back(ip);
  return out;
}

void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  if (!isValid(indexPath)) return;
  // Items without a cell need no update here, because layoutSubviews sets the flag when they get
  // one. An invalid path has returned above and leaves the old selection alone.
  for (const auto& ip : selected_)
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false);
  selected_ = {indexPath};
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath) {
  selected_.erase(indexPath);
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// With row 1 selected, a tap on row 3 asks should-select for 3, deselects 1 and reports it, then
// selects 3 and reports that. A refusal changes nothing. Tapping the selected item again reports
// did-select without a did-deselect.
void CollectionView::selectItemByUser(const IndexPath& indexPath) {
  ensureLoaded();
  if (!allowsSelection_ || !isValid(indexPath)) return;
  auto s = self();
  auto d = collectionDelegate();
  if (d && s && !d->collectionViewShouldSelectItemAtIndexPath(s, indexPath)) return;
  // A copy, because deselectItemAtIndexPath erases from selected_ and would invalidate the loop's
  // iterator. The delegate is fetched anew for each report, as a callback may have replaced or
  // released it.
  const auto previous = selected_;
  for (const auto& ip : previous) {
    if (ip == indexPath) continue;
    deselectItemAtIndexPath(ip);
    if (auto d2 = collectionDelegate(); d2 && s) d2->collectionViewDidDeselectItemAtIndexPath(s, ip);
  }
  selectItemAtIndexPath(indexPath);
  if (auto d2 = collectionDelegate(); d2 && s) d2->collectionViewDidSelectItemAtIndexPath(s, indexPath);
}

void CollectionView::touchesBeganWithEvent(const TouchSet& touches, const Event*) {
  touched_.reset();
  if (!allowsSelection_ || touches.empty()) return;
  auto hit = touches.anyObject().view.lock();
  // Climbs from the view that was hit to the nearest enclosing cell, so a touch on a label inside
  // a cell counts for that cell. Reaching this view without meeting a cell leaves touched_ empty.
  for (View* v = hit.get(); v && v != this; v = v->superview().get()) {
    auto* cell = dynamic_cast<CollectionViewCell*>(v);
    if (!cell) continue;
    touched_ = indexPathForCell(cell);
    if (touched_) cell->setHighlighted(true);
    return;
  }
}

void CollectionView::touchesEndedWithEvent(const TouchSet&, const Event*) {
  if (!touched_) return;
  const IndexPath ip = *touched_;
  // Cleared before the delegate runs, so its callbacks find no touch pending. The local copy still
  // names the item.
  touched_.reset();
  auto keep = weak_from_this().lock();
  // The cell is looked up again, since the item may have lost or changed its cell since the touch
  // began; a pooled cell loses its highlight in prepareForReuse.
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setHighlighted(false);
  selectItemByUser(ip);
}

void CollectionView::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  if (!touched_) return;
  if (auto it = visible_.find(*touched_); it != visible_.end()) it->second->setHighlighted(false);
  touched_.reset();
}

}  // namespace ui
