#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/host/input/InputRouter.h"
#include "platform/host/input/KeyHold.h"

namespace ui {
class View;
}

namespace host {

class ScreenFit;

// The desktop's input method for the window: a toolkit context on the window's drawing area, told what
// the input being edited takes and where its caret is, whose preedit and commits go to the router. Every
// key goes through it first, in the order typed (see KeyHold).
class InputMethodBridge {
 public:
  // `changed` runs after the router took what the input method sent; `route` gives the screen a key the
  // input method passed back, and says whether the screen took it; `elsewhere` gives a held key to a live
  // page that holds the keys now, and says whether one did (see KeyHold).
  InputMethodBridge(GtkWidget* widget, InputRouter& input, const ScreenFit& fit,
                    std::function<void()> changed, std::function<bool(GdkEvent*)> route,
                    std::function<bool(GdkEvent*)> elsewhere = {});
  ~InputMethodBridge();
  InputMethodBridge(const InputMethodBridge&) = delete;
  InputMethodBridge& operator=(const InputMethodBridge&) = delete;

  // The context the window's keys go to first.
  GtkIMContext* context() const { return im_; }
  // A key press or release the window received: false when the input method passed it back and the
  // screen left it.
  bool keyArrived(GdkEvent* event);
  // The input method's candidates open beside the input being edited.
  void place();
  // The router's answer to whether the input method is focused: only while the window is active and an
  // input is edited, so nothing composes, with its candidate window, where nothing is edited.
  void setFocused(bool focused);
  // Text the input method composes before it commits, as its preedit signal brings it.
  void showPreedit(const std::string& text);
  // What the context was told of the input being edited: the toolkit's purpose and hints.
  std::pair<GtkInputPurpose, GtkInputHints> purposeAndHints() const;
  // Where it was told the caret stands last, in the drawing area's pixels.
  GdkRectangle caretArea() const { return caretArea_; }

 private:
  void editingBegan(InputRouter::InputPurpose purpose);
  void reset();
  static void onPreeditChanged(GtkIMContext* context, gpointer data);
  static void onCommit(GtkIMContext*, const char* text, gpointer data);

  InputRouter& input_;
  const ScreenFit& fit_;
  std::function<void()> changed_;
  // A key the hold owns until the input method has decided on it.
  struct HeldEvent {
    explicit HeldEvent(GdkEvent* e) : event(gdk_event_ref(e)) {}
    HeldEvent(HeldEvent&& other) noexcept : event(std::exchange(other.event, nullptr)) {}
    HeldEvent& operator=(HeldEvent&&) = delete;
    HeldEvent(const HeldEvent&) = delete;
    ~HeldEvent() {
      if (event) gdk_event_unref(event);
    }
    GdkEvent* event;
  };

  GtkIMContext* im_ = nullptr;
  bool focused_ = false;
  GdkRectangle caretArea_{};
  bool told_ = false;  // of a caret area since the context was made
  std::function<bool(GdkEvent*)> route_;
  KeyHold<HeldEvent> hold_;
};

}  // namespace host
