#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"

namespace ui {

class Image;

// An offscreen image context (UIGraphicsBeginImageContextWithOptions and friends), the current
// GraphicsContext until it ends. A scale of 0 means the screen's.
void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale);
// What was drawn so far, or null unless an image context is the current context (not one under a
// painter's scope made since).
std::shared_ptr<Image> graphicsGetImageFromCurrentImageContext();
// Ends the current image context; nothing when the current context is not one.
void graphicsEndImageContext();

}  // namespace ui
