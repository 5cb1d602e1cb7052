/*
 * Reads and writes single components of a view's frame or centre. Each setter copies the current
 * value, changes one part and hands the whole back, so the other parts of that value are passed on
 * unchanged.
 */
#include "core/widgets/UIViewExtension.h"

namespace UIViewExtension {

double x(const ui::View& view) {
  return view.frame().origin.x;
}

void setX(ui::View& view, double x) {
  ui::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

double y(const ui::View& view) {
  return view.frame().origin.y;
}

void setY(ui::View& view, double y) {
  ui::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

double centerX(const ui::View& view) {
  return view.center().x;
}

void setCenterX(ui::View& view, double centerX) {
  ui::Point center = view.center();
  center.x = centerX;
  view.setCenter(center);
}

double centerY(const ui::View& view) {
  return view.center().y;
}

void setCenterY(ui::View& view, double centerY) {
  ui::Point center = view.center();
  center.y = centerY;
  view.setCenter(center);
}

double width(const ui::View& view) {
  return view.frame().size.width;
}

// The origin stays, so the right edge and the centre move: at x = 10, going from width 100 to 60
// takes the centre from 60 to 40. Set the size before the centre when both matter.
void setWidth(ui::View& view, double width) {
  ui::Rect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}

double height(const ui::View& view) {
  return view.frame().size.height;
}

// The top edge stays and the bottom edge moves.
void setHeight(ui::View& view, double height) {
  ui::Rect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}

ui::Size size(const ui::View& view) {
  return view.frame().size;
}

void setSize(ui::View& view, ui::Size size) {
  ui::Rect frame = view.frame();
  frame.size = size;
  view.setFrame(frame);
}

}  // namespace UIViewExtension
