/*
 * Builds a cell around one content view, resized to the cell's bounds at each layout, and clears
 * the state flags before reuse.
 */
#include "platform/ui/views/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(Rect frame, const std::string& reuseIdentifier)
    : View(frame), reuseIdentifier_(reuseIdentifier) {
  contentView_ = View::create(bounds());
  addSubview(contentView_);
}

void CollectionViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(bounds());
}

}  // namespace ui
