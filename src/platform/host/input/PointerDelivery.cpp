/*
 * Turns GTK pointer events on one widget into calls on the input router, converting positions to
 * the screen's points through the fit. The handlers share the last pointer position: motion and
 * drags write it, and scrolling reads it because the scroll signal carries no position. A drag
 * runs from press through moves to a release or a cancel, and the router's own pressed state
 * decides whether moves and releases count.
 */
#include "platform/host/input/PointerDelivery.h"

#include <optional>
#include <utility>

#include "platform/host/input/InputRouter.h"
#include "platform/host/paint/ScreenFit.h"

namespace host {

namespace {

// One notch of a mouse wheel scrolls this many points of content, about three lines of a list.
constexpr double kWheelStep = 48;
// One notch with Ctrl held pinches by this factor.
constexpr double kPinchStep = 1.1;

}  // namespace

// The widget takes ownership of each controller added to it; the pointers kept here are plain
// references.
PointerDelivery::PointerDelivery(Parts parts, InputRouter& input, const ScreenFit& fit)
    : parts_(std::move(parts)), input_(input), fit_(fit) {
  drag_ = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag_), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag_, "drag-begin", G_CALLBACK(onDragBegin), this);
  g_signal_connect(drag_, "drag-update", G_CALLBACK(onDragUpdate), this);
  g_signal_connect(drag_, "drag-end", G_CALLBACK(onDragEnd), this);
  g_signal_connect(drag_, "cancel", G_CALLBACK(onDragCancel), this);
  gtk_widget_add_controller(parts_.area, GTK_EVENT_CONTROLLER(drag_));

  motion_ = gtk_event_controller_motion_new();
  g_signal_connect(motion_, "motion", G_CALLBACK(onMotion), this);
  gtk_widget_add_controller(parts_.area, motion_);

  scroll_ = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  g_signal_connect(scroll_, "scroll", G_CALLBACK(onScroll), this);
  gtk_widget_add_controller(parts_.area, scroll_);

  middle_ = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(middle_), GDK_BUTTON_MIDDLE);
  g_signal_connect(middle_, "pressed", G_CALLBACK(onMiddlePressed), this);
  gtk_widget_add_controller(parts_.area, GTK_EVENT_CONTROLLER(middle_));
}

// The controllers can outlive this object, so its handlers are disconnected or they would run with
// a dangling pointer. They must still exist here, which means the widget has to be alive.
PointerDelivery::~PointerDelivery() {
  for (gpointer controller : {static_cast<gpointer>(drag_), static_cast<gpointer>(middle_),
                              static_cast<gpointer>(motion_), static_cast<gpointer>(scroll_)})
    g_signal_handlers_disconnect_by_data(controller, this);
}

void PointerDelivery::onDragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  self->dragStart_ = ui::Point{x, y};
  self->pointer_ = self->dragStart_;
  gtk_widget_grab_focus(self->parts_.area);
  const std::optional<ui::Point> at = self->fit_.toPointsOnScreen(self->pointer_);
  if (at) {
    self->input_.press(*at);
  } else {
    self->input_.pressBesideScreen(self->fit_.toPoints(self->pointer_));
  }
  self->parts_.changed();
}

void PointerDelivery::onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  // The offsets count from the drag's start, not from the last event: a start at (100, 50) with
  // offset (5, -10) is (105, 40).
  self->pointer_ = ui::Point{self->dragStart_.x + dx, self->dragStart_.y + dy};
  if (!self->input_.isPressed()) return;
  // Converted without the on-screen test used for the press, so a drag that leaves the screen is
  // still followed.
  self->input_.move(self->fit_.toPoints(self->pointer_));
  self->parts_.changed();
}

void PointerDelivery::onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  self->pointer_ = ui::Point{self->dragStart_.x + dx, self->dragStart_.y + dy};
  if (!self->input_.isPressed()) return;
  self->input_.release(self->fit_.toPoints(self->pointer_));
  self->parts_.placeInputMethod();
  self->parts_.changed();
}

void PointerDelivery::onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  self->input_.cancel();
  self->parts_.changed();
}

void PointerDelivery::onMiddlePressed(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  const std::optional<ui::Point> at = self->fit_.toPointsOnScreen(ui::Point{x, y});
  if (!at || self->input_.isPressed()) return;
  // The paste comes before the input method is placed, so the candidates are placed after any
  // caret move it makes.
  if (self->input_.middleClick(*at)) self->parts_.pastePrimary();
  self->parts_.placeInputMethod();
  self->parts_.changed();
}

void PointerDelivery::onMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  // During a press the drag handlers keep the position instead.
  if (!self->input_.isPressed()) self->pointer_ = ui::Point{x, y};
}

gboolean PointerDelivery::onScroll(GtkEventControllerScroll* controller, double dx, double dy,
                                   gpointer data) {
  auto* self = static_cast<PointerDelivery*>(data);
  const auto modifiers = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  const bool wheel = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
  const std::optional<ui::Point> at = self->fit_.toPointsOnScreen(self->pointer_);
  if (!at) return FALSE;
  bool moved = false;
  if (modifiers & GDK_CONTROL_MASK) {
    // Only the sign of dy counts, not its size: one event up and one down multiply to 1.1 / 1.1,
    // back to the start.
    if (dy != 0) moved = self->input_.pinch(*at, dy < 0 ? kPinchStep : 1 / kPinchStep);
  } else {
    // Wheel deltas count notches, so dy = 2 scrolls 96 points. Other devices report pixels, which
    // are divided by the scale: 10 at scale 2 is 5 points.
    const double step = wheel ? kWheelStep : 1 / self->fit_.scale();
    moved = self->input_.scroll(*at, dx * step, dy * step);
  }
  if (moved) self->parts_.changed();
  // False lets the toolkit offer the event to other controllers, as when nothing could scroll
  // further.
  return moved;
}

}  // namespace host
