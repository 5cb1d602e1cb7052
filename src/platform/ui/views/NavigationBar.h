#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class BarStyle { defaultStyle, black };

// The bar along the top of a navigation controller's screens: 44 points high, its background reaching up
// under the status bar. It shows the top item's title (or title view), its left and right bar button
// items, and a back button titled after the item below when the top item has no left item.
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  // Space between the bar's edges and its outermost items.
  static constexpr double kEdgeMargin = 16;

  static std::shared_ptr<NavigationBar> create(Rect frame = {});
  explicit NavigationBar(Rect frame = {});

  // Appearance.
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color);
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  // Font and colour of the title; unset parts take the bar style's (bold 17 points; black, or white on
  // the black style).
  const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const TextAttributes& attributes);
  // An image without size (the platform's empty image) leaves the bar's colour as it is.
  void setBackgroundImageForBarMetrics(std::shared_ptr<Image> image);
  std::shared_ptr<Image> backgroundImage() const { return backgroundImage_; }
  // Any shadow image set (an empty one included) removes the hairline under the bar.
  void setShadowImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> shadowImage() const { return shadowImage_; }
  void setTintColor(std::optional<Color> color) override;
  // The colour the bar is painted in.
  Color effectiveBarColor() const;

  // Items, bottom to top; the navigation controller keeps them in step with its screens.
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
  }
  // What the back button does (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  // The views shown now, for the painter and tests.
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<View> shownTitleView() const { return shownTitleView_; }
  // Null when no back button shows.
  std::shared_ptr<Button> backButton() const { return backButton_; }
  const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
  const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }
  std::shared_ptr<View> backgroundView() const { return background_; }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 private:
  struct Slot;
  // Rebuilds the item views from the top item and lays them out.
  void reload();
  void updateBackground();
  void updateTitleStyle();
  Slot slotForItem(const std::shared_ptr<BarButtonItem>& item);
  std::string backTitle() const;

  std::optional<Color> barTintColor_;
  BarStyle barStyle_ = BarStyle::defaultStyle;
  bool translucent_ = true;
  TextAttributes titleAttributes_;
  std::shared_ptr<Image> backgroundImage_;
  std::shared_ptr<Image> shadowImage_;
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::function<void()> backAction_;

  std::shared_ptr<View> background_;
  std::shared_ptr<ImageView> backgroundImageView_;
  std::shared_ptr<View> hairline_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> shownTitleView_;
  std::shared_ptr<Button> backButton_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
  // The item views and fixed spaces (no view), in order from the bar's edge. Buttons made here for
  // image and text items carry padding on both sides, which reaches into the margins.
  struct Slot {
    std::shared_ptr<View> view;
    double width = 0;
    bool padded = false;
  };
  std::vector<Slot> leftLayout_;
  std::vector<Slot> rightLayout_;
};

}  // namespace ui
