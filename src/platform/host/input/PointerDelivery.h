#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/ui/graphics/Geometry.h"

namespace host {

class InputRouter;
class ScreenFit;

// The pointer on the screen's widget as touches: the primary button's drags, the wheel (Ctrl: a pinch),
// and the middle button, which pastes the primary selection where it clicks in a text input. A press on
// the bars beside the screen touches nothing.
class PointerDelivery {
 public:
  struct Parts {
    GtkWidget* area = nullptr;  // the screen's widget, which takes the pointer
    // The primary selection into the input the middle button clicked in.
    std::function<void()> pastePrimary;
    // The caret may have moved: the input method's candidates follow it.
    std::function<void()> placeInputMethod;
    // Input was handled: what it changed is presented.
    std::function<void()> changed;
  };
  PointerDelivery(Parts parts, InputRouter& input, const ScreenFit& fit);
  ~PointerDelivery();
  PointerDelivery(const PointerDelivery&) = delete;
  PointerDelivery& operator=(const PointerDelivery&) = delete;

 private:
  static void onDragBegin(GtkGestureDrag*, double x, double y, gpointer data);
  static void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data);
  static void onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer data);
  static void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data);
  static void onMiddlePressed(GtkGestureClick*, int, double x, double y, gpointer data);
  static void onMotion(GtkEventControllerMotion*, double x, double y, gpointer data);
  static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy, gpointer data);

  Parts parts_;
  InputRouter& input_;
  const ScreenFit& fit_;
  ui::Point pointer_;  // in the window's toolkit pixels
  ui::Point dragStart_;
  GtkGesture* drag_ = nullptr;
  GtkGesture* middle_ = nullptr;
  GtkEventController* motion_ = nullptr;
  GtkEventController* scroll_ = nullptr;
};

}  // namespace host
