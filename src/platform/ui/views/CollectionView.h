#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/views/CollectionViewCell.h"
#include "platform/ui/views/CollectionViewFlowLayout.h"
#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/ScrollView.h"

namespace ui {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(const std::shared_ptr<CollectionView>& collectionView) {
    (void)collectionView;
    return 1;
  }
  virtual int collectionViewNumberOfItemsInSection(const std::shared_ptr<CollectionView>& collectionView,
                                                   int section) = 0;
  // Dequeue the cell with dequeueReusableCellWithReuseIdentifierForIndexPath and fill it.
  virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
      const std::shared_ptr<CollectionView>& collectionView, const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual bool collectionViewShouldSelectItemAtIndexPath(
      const std::shared_ptr<CollectionView>& collectionView, const IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
    return true;
  }
  virtual void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                                      const IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
  }
  virtual void collectionViewDidDeselectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                                        const IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
  }
};

// Items placed by a flow layout, scrolling vertically. Only the items that meet the visible bounds have
// cells; a cell that scrolls out goes to the reuse pool of its identifier, and dequeuing takes from that
// pool before making a new cell of the class registered for the identifier. A tap on an item selects it
// (the one selected item; the one before is deselected) and tells the delegate.
class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;

  static std::shared_ptr<CollectionView> create(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
  CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);

  const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }

  void registerCellFactoryForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier);
  // `Cell` is made with (frame, reuse identifier).
  template <class Cell>
  void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
    registerCellFactoryForCellWithReuseIdentifier(
        [](const std::string& id) { return std::make_shared<Cell>(Rect(), id); }, identifier);
  }
  // A cell from the pool or a new one of the registered class, sized for the item; null (and an error
  // logged) when the identifier was never registered.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifierForIndexPath(
      const std::string& identifier, const IndexPath& indexPath);

  // Asks the data source again for everything; the visible cells are replaced at the next layout and the
  // selection is cleared.
  void reloadData();

  int numberOfSections();
  int numberOfItemsInSection(int section);
  // The item's frame in content coordinates; the null rectangle outside the items.
  Rect frameForItemAtIndexPath(const IndexPath& indexPath);
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;

  // Visible items only; each lays the view out first.
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();

  // In code: no delegate calls.
  void selectItemAtIndexPath(const IndexPath& indexPath);
  void deselectItemAtIndexPath(const IndexPath& indexPath);
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  // A user's tap on the item: should-select, the selection, did-select, as a finger would.
  void selectItemByUser(const IndexPath& indexPath);

  // Cells in the reuse pools, and cells made so far, for tests and benchmarks.
  std::size_t reusableCellCount() const;
  std::size_t cellsMade() const { return cellsMade_; }

  void layoutSubviews() override;
  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;

 protected:
  void boundsSizeDidChange(Size oldSize) override;

 private:
  std::shared_ptr<CollectionView> self();
  bool isValid(const IndexPath& ip) const;
  void ensureLoaded();
  void loadLayout();
  void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
  void discardVisibleCells();

  std::shared_ptr<CollectionViewFlowLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  bool allowsSelection_ = true;

  bool loaded_ = false;
  std::vector<int> itemCounts_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
  std::map<std::string, CellFactory> factories_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
  std::size_t cellsMade_ = 0;
};

}  // namespace ui
