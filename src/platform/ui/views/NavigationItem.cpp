/*
 * Builds bar button items and stores the changes made to them and to navigation items. Each setter
 * here stores its value before calling changed(), so a handler that reads the item back sees the
 * new state; with no handler set the call does nothing. The factories write the fields directly,
 * as a new item has no handler to tell. A tap comes the other way, through performAction(), which
 * runs the stored action.
 */
#include "platform/ui/views/NavigationItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImageStyleTargetAction(std::shared_ptr<Image> image,
                                                                             Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitleStyleTargetAction(const std::string& title,
                                                                             Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = title;
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

// No action is stored, so performAction() does nothing for such an item until setAction() gives it
// one.
std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithBarButtonSystemItem(SystemItem systemItem) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = systemItem;
  return item;
}

void BarButtonItem::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void BarButtonItem::setAccessibilityLabel(std::string label) {
  accessibilityLabel_ = std::move(label);
  changed();
}

void BarButtonItem::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
  customView_ = std::move(view);
  changed();
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  changed();
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void BarButtonItem::performAction() {
  // A disabled item ignores the call, whoever makes it.
  if (!enabled_ || !action_) return;
  // The action may release the item (a tap that pops the screen).
  auto protector = shared_from_this();
  // Runs a copy, since the action may call setAction() on this item and replace the function while
  // it is still running.
  auto action = action_;
  action(*this);
}

void NavigationItem::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  titleView_ = std::move(view);
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
  return leftItems_.empty() ? nullptr : leftItems_.front();
}

// Replaces the whole left side, not just its first item; null leaves it empty.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  leftItems_.clear();
  if (item) leftItems_.push_back(std::move(item));
  changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  // Nulls are dropped here, so the stored list holds only real items and the bar can use them
  // unchecked.
  std::erase(items, nullptr);
  leftItems_ = std::move(items);
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
  return rightItems_.empty() ? nullptr : rightItems_.front();
}

// As on the left: one item replaces however many were there, and null clears the side.
void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  rightItems_.clear();
  if (item) rightItems_.push_back(std::move(item));
  changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  std::erase(items, nullptr);
  rightItems_ = std::move(items);
  changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  backItem_ = std::move(item);
  changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
  hidesBackButton_ = hides;
  changed();
}

}  // namespace ui
