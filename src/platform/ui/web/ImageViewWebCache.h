#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpError.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

namespace ui {

// Remote pictures for views. The bytes come through net::ImageCache::sharedImageCache() (memory, disk,
// network); they are decoded on the background queue and set on the main loop. Each view (and each
// button state) shows the picture of its latest request only: a new request replaces the running one,
// whose completion then never runs, and a view that goes away is not kept alive by its load.

// `image` is the picture set, or null with `error` when the load or the decoding failed.
using WebImageCompletion =
    std::function<void(const std::shared_ptr<Image>& image, const std::optional<net::HttpError>& error)>;

namespace ImageViewWebCache {

// Shows `placeholder` (null: nothing) at once, then the picture at `address` when it has arrived. A
// failed load leaves the placeholder. A picture still shown by another view is set before this returns.
void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& address,
                     std::shared_ptr<Image> placeholder = nullptr, WebImageCompletion completed = {});
void cancelCurrentImageLoad(const ImageView& view);

}  // namespace ImageViewWebCache

namespace ButtonWebCache {

// As ImageViewWebCache::setImageWithURL, for the button's image or background image of one state.
void setImageWithURLForState(const std::shared_ptr<Button>& button, const std::string& address,
                             unsigned state, std::shared_ptr<Image> placeholder = nullptr,
                             WebImageCompletion completed = {});
void setBackgroundImageWithURLForState(const std::shared_ptr<Button>& button, const std::string& address,
                                       unsigned state, std::shared_ptr<Image> placeholder = nullptr,
                                       WebImageCompletion completed = {});

}  // namespace ButtonWebCache

namespace WebImageManager {

// A decoded picture that some view still holds, or null.
std::shared_ptr<Image> imageFromMemory(const std::string& address);
// Addresses being fetched or decoded.
std::size_t loadingCount();
// Drops every running request and the decoded pictures' index, for tests (with the shared cache's reset).
void resetForTesting();

}  // namespace WebImageManager

}  // namespace ui
