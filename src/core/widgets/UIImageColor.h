#pragma once

#include <memory>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/pictures/Image.h"

namespace UIImageColor {

// A new image of `size` points, at one pixel per point, filled wholly with `color`. A negative size
// counts as empty.
std::shared_ptr<ui::Image> imageWithColorSize(const ui::Color& color, ui::Size size);

}  // namespace UIImageColor
