#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/CollectionView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/RefreshHeader.h"

// A grid of cards as the client's task and welfare pages lay theirs out: three to a row, each
// (width − 60) / 3 wide and 136.5 high, 15 points apart and 15 from the edges, with a pull-down refresh.
// The collection view's tests, its golden picture and the scrolling benchmark use it.
namespace demo {

// A card: "卡片 N" centred on a coloured ground.
class CardCell : public ui::CollectionViewCell {
 public:
  CardCell(ui::Rect frame, const std::string& reuseIdentifier);
  const std::shared_ptr<ui::Label>& title() const { return title_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_;
};

class GridController : public ui::ViewController,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegate {
 public:
  static constexpr double kItemHeight = 136.5;
  static constexpr double kSpacing = 15;
  static std::shared_ptr<GridController> create(int items);
  explicit GridController(int items) : items_(items) {}

  void viewDidLoad() override;

  std::shared_ptr<ui::CollectionView> collectionView() const { return grid_; }
  std::shared_ptr<ui::RefreshHeader> header() const { return header_; }
  void setItemCount(int items) { items_ = items; }
  const std::vector<ui::IndexPath>& selections() const { return selections_; }
  int refreshes() const { return refreshes_; }

  int collectionViewNumberOfItemsInSection(const std::shared_ptr<ui::CollectionView>& collectionView,
                                           int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      const std::shared_ptr<ui::CollectionView>& collectionView, const ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<ui::CollectionView>& collectionView,
                                              const ui::IndexPath& indexPath) override;

 private:
  int items_;
  int refreshes_ = 0;
  std::vector<ui::IndexPath> selections_;
  std::shared_ptr<ui::CollectionView> grid_;
  std::shared_ptr<ui::RefreshHeader> header_;
};

}  // namespace demo
