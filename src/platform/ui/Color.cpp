/*
 * Prints a colour as rgba text and makes it the current fill or stroke colour through
 * GraphicsContext, which ignores it outside drawing.
 */
#include "platform/ui/Color.h"

#include "platform/ui/GraphicsContext.h"

namespace ui {

std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

void Color::set() const {
  setFill();
  setStroke();
}

void Color::setFill() const {
  GraphicsContext::setFillColor(*this);
}

void Color::setStroke() const {
  GraphicsContext::setStrokeColor(*this);
}

}  // namespace ui
