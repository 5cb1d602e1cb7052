#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"

namespace ui {

// A tab of a tab bar: title, image, selected image, title attributes for the normal and selected states
// and a badge. The tab bar that shows it is told of every change.
class TabBarItem {
 public:
  TabBarItem() = default;
  static std::shared_ptr<TabBarItem> initWithTitleImageSelectedImage(const std::string& title,
                                                                     std::shared_ptr<Image> image,
                                                                     std::shared_ptr<Image> selectedImage);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  // Null means the image is used in the selected state too.
  std::shared_ptr<Image> selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<Image> image);
  // Attributes for ControlState::normal or ControlState::selected; a state without its own takes the
  // normal state's for what it leaves unset.
  void setTitleTextAttributesForState(const TextAttributes& attributes, unsigned state);
  std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;
  const std::optional<std::string>& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::optional<std::string> value);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }

  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> selectedImage_;
  std::map<unsigned, TextAttributes> titleAttributes_;
  std::optional<std::string> badgeValue_;
  bool enabled_ = true;
  int tag_ = 0;
  std::function<void()> changed_;
};

}  // namespace ui
