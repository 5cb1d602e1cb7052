/*
 * Shows one grid of numbered cards and records what is done to it. viewDidLoad builds the
 * collection view and names the controller as its data source and delegate. From then on the view
 * asks for the item count and the cells, and reports taps, which are kept in order beside a count
 * of refreshes.
 */
#include "DemoGrid.h"

#include <string>

namespace demo {

CardCell::CardCell(ui::Rect frame, const std::string& reuseIdentifier)
    : ui::CollectionViewCell(frame, reuseIdentifier) {
  setBackgroundColor(ui::Color::rgb255(191, 46, 46));
  layer().setCornerRadius(6);
  title_ = ui::Label::create();
  title_->setTextColor(ui::Color::whiteColor());
  title_->setFont(ui::Font::boldSystemFontOfSize(14));
  title_->setTextAlignment(ui::TextAlignment::center);
  contentView()->addSubview(title_);
}

void CardCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // A strip 20 high around the middle: a card 136.5 high puts it at y = 58.25.
  title_->setFrame(ui::Rect(0, bounds().height() / 2 - 10, bounds().width(), 20));
}

std::shared_ptr<GridController> GridController::create(int items) {
  return ui::ViewController::make<GridController>(items);
}

void GridController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  const double width = view()->bounds().width();
  auto layout = ui::CollectionViewFlowLayout::create();
  // The 60 is two side insets and two gaps of 15, so it has to change with kSpacing. A view 320
  // wide gives cards of about 86.7.
  layout->setItemSize({(width - 60) / 3, kItemHeight});
  layout->setMinimumLineSpacing(kSpacing);
  layout->setMinimumInteritemSpacing(kSpacing);
  layout->setSectionInset(ui::EdgeInsets{kSpacing, kSpacing, kSpacing, kSpacing});
  grid_ = ui::CollectionView::create(view()->bounds(), layout);
  grid_->setBackgroundColor(ui::Color::clearColor());
  grid_->setAccessibilityIdentifier("grid");
  grid_->registerClassForCellWithReuseIdentifier<CardCell>("Cell");
  // The controller owns the grid and the header, so both get it weakly; a strong pointer back
  // would keep them all alive for good.
  auto self = sharedFromThisAs<GridController>();
  grid_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  grid_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
  view()->addSubview(grid_);
  std::weak_ptr<GridController> weak = self;
  header_ = ui::RefreshHeader::addToScrollView(grid_, [weak] {
    if (auto me = weak.lock()) ++me->refreshes_;
  });
}

int GridController::collectionViewNumberOfItemsInSection(const std::shared_ptr<ui::CollectionView>&, int) {
  return items_;
}

std::shared_ptr<ui::CollectionViewCell> GridController::collectionViewCellForItemAtIndexPath(
    const std::shared_ptr<ui::CollectionView>& collectionView, const ui::IndexPath& indexPath) {
  // The unchecked cast relies on "Cell" being registered for CardCell in viewDidLoad.
  auto cell = std::static_pointer_cast<CardCell>(
      collectionView->dequeueReusableCellWithReuseIdentifierForIndexPath("Cell", indexPath));
  cell->title()->setText("卡片 " + std::to_string(indexPath.item() + 1));
  return cell;
}

void GridController::collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<ui::CollectionView>&,
                                                            const ui::IndexPath& indexPath) {
  selections_.push_back(indexPath);
}

}  // namespace demo
