#pragma once

#include <memory>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

class HMPopMenu;

class HMPopMenuDelegate {
 public:
  virtual ~HMPopMenuDelegate() = default;
  virtual void popMenuDidDismissed(const std::shared_ptr<HMPopMenu>& popMenu) { (void)popMenu; }
};

// Shows any content view in a bubble over the whole last window; a tap outside the bubble closes it.
class HMPopMenu : public ui::View {
 public:
  enum ArrowPosition { kArrowPositionCenter = 0, kArrowPositionLeft = 1, kArrowPositionRight = 2 };

  // initWithFrame: the cover and the bubble, arrow in the middle.
  static std::shared_ptr<HMPopMenu> create(ui::Rect frame = {});
  static std::shared_ptr<HMPopMenu> initWithContentView(std::shared_ptr<ui::View> contentView);
  static std::shared_ptr<HMPopMenu> popMenuWithContentView(std::shared_ptr<ui::View> contentView);
  // Use create: the cover's action is wired there.
  explicit HMPopMenu(ui::Rect frame = {});

  std::shared_ptr<HMPopMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HMPopMenuDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isDimBackground() const { return dimBackground_; }
  // Darkens the window behind the bubble, or leaves it as it is.
  void setDimBackground(bool dimBackground);
  int arrowPosition() const { return arrowPosition_; }
  // Chooses the bubble picture for 0 (middle), 1 (left) or 2 (right); other values leave it.
  void setArrowPosition(int arrowPosition);
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  void setContentView(std::shared_ptr<ui::View> contentView) { contentView_ = std::move(contentView); }
  std::shared_ptr<ui::Button> cover() const { return cover_.lock(); }
  std::shared_ptr<ui::ImageView> container() const { return container_.lock(); }

  void setBackground(std::shared_ptr<ui::Image> background);
  // Fills the last window and shows the content in a bubble at `rect`: 5 points in at the sides, 12 at
  // the top for the arrow and 8 at the bottom.
  void showInRect(const ui::Rect& rect);
  // Tells the delegate, then goes.
  void dismiss();

  void layoutSubviews() override;

 private:
  void coverClick();

  std::weak_ptr<HMPopMenuDelegate> delegate_;
  bool dimBackground_ = false;
  int arrowPosition_ = kArrowPositionCenter;
  std::shared_ptr<ui::View> contentView_;
  std::weak_ptr<ui::Button> cover_;
  std::weak_ptr<ui::ImageView> container_;
};
