/*
 * Holds what one tab displays and announces edits through a single callback. The setters here
 * store the value first and then call changed(), so a handler that reads the item back sees the
 * new state. The handler runs synchronously, even when the new value equals the old one.
 */
#include "platform/ui/views/TabBarItem.h"

namespace ui {

std::shared_ptr<TabBarItem> TabBarItem::initWithTitleImageSelectedImage(
    const std::string& title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage) {
  auto item = std::make_shared<TabBarItem>();
  item->title_ = title;
  item->image_ = std::move(image);
  item->selectedImage_ = std::move(selectedImage);
  return item;
}

void TabBarItem::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void TabBarItem::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  changed();
}

void TabBarItem::setSelectedImage(std::shared_ptr<Image> image) {
  selectedImage_ = std::move(image);
  changed();
}

void TabBarItem::setTitleTextAttributesForState(const TextAttributes& attributes, unsigned state) {
  titleAttributes_[state] = attributes;
  changed();
}

// Looks up exactly the given state, with no fallback to normal; merging the two is left to the
// caller.
std::optional<TextAttributes> TabBarItem::titleTextAttributesForState(unsigned state) const {
  auto it = titleAttributes_.find(state);
  if (it == titleAttributes_.end()) return std::nullopt;
  return it->second;
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
  badgeValue_ = std::move(value);
  changed();
}

void TabBarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

}  // namespace ui
