#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/View.h"

// Reading and writing one component of a view's frame or centre, in its superview's coordinates. Each
// setter writes the whole frame (or centre) back, so subclasses that react to setFrame see the change.
namespace UIViewExtension {

double x(const ui::View& view);
void setX(ui::View& view, double x);
double y(const ui::View& view);
void setY(ui::View& view, double y);
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double centerX);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double centerY);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);

// The same on the shared pointers screens hold their views by.
inline double x(const std::shared_ptr<ui::View>& view) {
  return x(*view);
}
inline void setX(const std::shared_ptr<ui::View>& view, double v) {
  setX(*view, v);
}
inline double y(const std::shared_ptr<ui::View>& view) {
  return y(*view);
}
inline void setY(const std::shared_ptr<ui::View>& view, double v) {
  setY(*view, v);
}
inline double centerX(const std::shared_ptr<ui::View>& view) {
  return centerX(*view);
}
inline void setCenterX(const std::shared_ptr<ui::View>& view, double v) {
  setCenterX(*view, v);
}
inline double centerY(const std::shared_ptr<ui::View>& view) {
  return centerY(*view);
}
inline void setCenterY(const std::shared_ptr<ui::View>& view, double v) {
  setCenterY(*view, v);
}
inline double width(const std::shared_ptr<ui::View>& view) {
  return width(*view);
}
inline void setWidth(const std::shared_ptr<ui::View>& view, double v) {
  setWidth(*view, v);
}
inline double height(const std::shared_ptr<ui::View>& view) {
  return height(*view);
}
inline void setHeight(const std::shared_ptr<ui::View>& view, double v) {
  setHeight(*view, v);
}
inline ui::Size size(const std::shared_ptr<ui::View>& view) {
  return size(*view);
}
inline void setSize(const std::shared_ptr<ui::View>& view, ui::Size v) {
  setSize(*view, v);
}

}  // namespace UIViewExtension
