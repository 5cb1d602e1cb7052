/*
 * Makes plain one-colour images, raising a negative width or height to zero before filling.
 */
#include "core/widgets/UIImageColor.h"

#include <algorithm>

namespace UIImageColor {

std::shared_ptr<ui::Image> imageWithColorSize(const ui::Color& color, ui::Size size) {
  size.width = std::max(0.0, size.width);
  size.height = std::max(0.0, size.height);
  return ui::Image::filled(color, size, 1.0);
}

}  // namespace UIImageColor
