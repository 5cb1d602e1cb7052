#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/View.h"

namespace ui {

// A button of a navigation bar: an image, a text or a custom view. Taps on image and text items run the
// action; a custom view handles its own touches.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class Style { plain, bordered, done };
  enum class SystemItem { flexibleSpace, fixedSpace };
  using Action = std::function<void(BarButtonItem& sender)>;

  static std::shared_ptr<BarButtonItem> initWithImageStyleTargetAction(std::shared_ptr<Image> image,
                                                                       Style style, Action action);
  static std::shared_ptr<BarButtonItem> initWithTitleStyleTargetAction(const std::string& title, Style style,
                                                                       Action action);
  static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);
  // Spaces between items; a fixed space of negative width pulls the next item towards the edge.
  static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItem(SystemItem item);
  // Target-action with a weak target, as screens attach their handlers.
  template <class T, class C>
  static Action targetAction(const std::shared_ptr<T>& target, void (C::*method)()) {
    return [weak = std::weak_ptr<T>(target), method](BarButtonItem&) {
      if (auto t = weak.lock()) ((*t).*method)();
    };
  }

  BarButtonItem() = default;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  std::shared_ptr<View> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);
  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  std::optional<SystemItem> systemItem() const { return systemItem_; }
  double width() const { return width_; }
  void setWidth(double width);
  std::optional<Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What the item's button is found and read out by. An item that shows only a picture falls back to the
  // picture's name, as the phone does; screens name such items by what they do.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label);
  // Given to the item's button as they are (the screen's back arrow says it leads back).
  std::optional<unsigned> accessibilityTraits() const { return accessibilityTraits_; }
  void setAccessibilityTraits(unsigned traits) { accessibilityTraits_ = traits; }
  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }

  // What a tap on the item's button does.
  void performAction();

  // The bar that shows the item is told of every change.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }

  std::string title_;
  std::string accessibilityLabel_;
  std::optional<unsigned> accessibilityTraits_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<View> customView_;
  std::optional<SystemItem> systemItem_;
  Style style_ = Style::plain;
  double width_ = 0;
  std::optional<Color> tintColor_;
  bool enabled_ = true;
  int tag_ = 0;
  Action action_;
  std::function<void()> changed_;
};

// What a screen shows in the navigation bar while it is on top: a title or title view, the items on
// either side and the back item that the next screen's back button takes its title from.
class NavigationItem {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::shared_ptr<View> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);

  std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
  void setLeftBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool animated) {
    (void)animated;
    setLeftBarButtonItem(std::move(item));
  }
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return leftItems_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
  void setRightBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool animated) {
    (void)animated;
    setRightBarButtonItem(std::move(item));
  }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return rightItems_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  std::shared_ptr<BarButtonItem> backBarButtonItem() const { return backItem_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides);
  void setHidesBackButtonAnimated(bool hides, bool animated) {
    (void)animated;
    setHidesBackButton(hides);
  }

  // The bar that shows the item is told of every change; it watches the bar button items itself.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }

  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> leftItems_;
  std::vector<std::shared_ptr<BarButtonItem>> rightItems_;
  std::shared_ptr<BarButtonItem> backItem_;
  bool hidesBackButton_ = false;
  std::function<void()> changed_;
};

}  // namespace ui
