#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/views/Control.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TabBarItem.h"
#include "platform/ui/views/View.h"

namespace ui {

// One tab's button: the image over the title, both in the selected or normal form.
class TabBarButton : public Control {
 public:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item);

  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  // Null while the item has no badge.
  std::shared_ptr<Label> badgeLabel() const { return badge_->isHidden() ? nullptr : badge_; }
  // Brings the image, title and badge up to date with the item, the selection and the bar's tint.
  void update(bool selected, const Color& selectedTint, const Color& normalTint);
  // Accessibility: what a reader says of it.
  bool isAccessibilityElementByDefault() const override { return true; }
  std::string defaultAccessibilityLabel() const override;
  std::optional<std::string> defaultAccessibilityValue() const override;
  unsigned defaultAccessibilityTraits() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> badge_;
};

// The bar of tabs along the bottom of a tab bar controller, 49 points high. A tap on a tab reports its
// index; the tab bar controller decides whether it becomes selected.
class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  static std::shared_ptr<TabBar> create(Rect frame = {});
  explicit TabBar(Rect frame = {});

  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  // -1 when no tab is selected.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index);
  std::shared_ptr<TabBarItem> selectedItem() const;

  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  // The tint of the selected tab's template image and of its title when its attributes name no colour.
  void setTintColor(std::optional<Color> color) override;
  void setBackgroundImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> backgroundImage() const { return backgroundImage_; }
  // Any shadow image set removes the hairline along the top.
  void setShadowImage(std::shared_ptr<Image> image);
  void setBackgroundColor(std::optional<Color> color) override;
  // The colour the bar is painted in.
  Color effectiveBarColor() const;

  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  void setItemTapHandler(std::function<void(int index)> handler) { tapped_ = std::move(handler); }

  unsigned defaultAccessibilityTraits() const override;
  bool groupsAccessibilityElements() const override { return true; }
  void layoutSubviews() override;

 private:
  void rebuild();
  void refresh();

  std::vector<std::shared_ptr<TabBarItem>> items_;
  int selectedIndex_ = -1;
  std::optional<Color> barTintColor_;
  bool translucent_ = true;
  std::shared_ptr<Image> backgroundImage_;
  std::shared_ptr<Image> shadowImage_;
  std::shared_ptr<View> background_;
  std::shared_ptr<ImageView> backgroundImageView_;
  std::shared_ptr<View> hairline_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  std::function<void(int)> tapped_;
};

}  // namespace ui
