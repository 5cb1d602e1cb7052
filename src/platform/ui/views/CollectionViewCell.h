#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace ui {

// An item of a collection view. Screens put their views into the content view, which fills the cell.
class CollectionViewCell : public View {
 public:
  CollectionViewCell(Rect frame, const std::string& reuseIdentifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // Before a reused cell is handed out again: no longer selected or highlighted.
  virtual void prepareForReuse();

  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
