#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/NavigationItem.h"

namespace UIBarButtonItemExtension {

// A bar button item whose custom view is a button showing the image `imageName` (looked up with
// UIImageExtension::imageWithName), `highImageName` while pressed, as large as its current background
// image; `action` runs on touch up inside while `target` lives (always, when no target is given).
std::shared_ptr<ui::BarButtonItem> itemWithImageNameHighImageNameTargetAction(
    const std::string& imageName, const std::string& highImageName, std::weak_ptr<void> target,
    std::function<void()> action);

template <class T>
std::shared_ptr<ui::BarButtonItem> itemWithImageNameHighImageNameTargetAction(
    const std::string& imageName, const std::string& highImageName, const std::shared_ptr<T>& target,
    void (T::*action)()) {
  return itemWithImageNameHighImageNameTargetAction(imageName, highImageName, std::weak_ptr<void>(target),
                                                    [weak = std::weak_ptr<T>(target), action] {
                                                      if (auto t = weak.lock()) ((*t).*action)();
                                                    });
}

}  // namespace UIBarButtonItemExtension
