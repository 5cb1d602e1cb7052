#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/IndexPath.h"

namespace ui {

// Items of one size in rows, scrolling vertically: as many to a row as fit between the section's side insets
// with at least the minimum item spacing, the free width spread evenly between them; rows the minimum
// line spacing apart; each section inside its insets, below the previous one.
class CollectionViewFlowLayout {
 public:
  static std::shared_ptr<CollectionViewFlowLayout> create() {
    return std::make_shared<CollectionViewFlowLayout>();
  }

  Size itemSize() const { return itemSize_; }
  void setItemSize(Size size) { itemSize_ = size; }
  double minimumLineSpacing() const { return minimumLineSpacing_; }
  void setMinimumLineSpacing(double spacing) { minimumLineSpacing_ = spacing; }
  double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
  void setMinimumInteritemSpacing(double spacing) { minimumInteritemSpacing_ = spacing; }
  EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset) { sectionInset_ = inset; }

  // Places `itemCounts[s]` items in each section s for a view `width` points wide.
  void prepare(double width, const std::vector<int>& itemCounts);
  // After prepare: the content's size, the frame of an item (null outside the items) and the items
  // whose frames meet `rect`, in order. The search costs the rows in the rectangle, not the whole list.
  Size contentSize() const { return contentSize_; }
  std::optional<Rect> frameForItemAtIndexPath(const IndexPath& indexPath) const;
  std::vector<IndexPath> indexPathsForItemsInRect(const Rect& rect) const;
  std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
  int itemsPerRow() const { return perRow_; }
  double interitemSpacing() const { return spacing_; }

 private:
  struct Section {
    double top = 0;  // where its top inset begins
    int items = 0;
  };
  int rowsOf(const Section& s) const { return s.items == 0 ? 0 : (s.items + perRow_ - 1) / perRow_; }
  double rowsTop(const Section& s) const { return s.top + sectionInset_.top; }
  double rowPitch() const { return itemSize_.height + minimumLineSpacing_; }

  Size itemSize_{50, 50};
  double minimumLineSpacing_ = 10;
  double minimumInteritemSpacing_ = 10;
  EdgeInsets sectionInset_;

  double width_ = 0;
  int perRow_ = 1;
  double spacing_ = 0;
  std::vector<Section> sections_;
  Size contentSize_;
};

}  // namespace ui
