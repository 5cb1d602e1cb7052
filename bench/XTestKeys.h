#pragma once

// Include last: X11's headers define common words (None, Status, Bool) as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace bench {

// Keys typed through the X server's test extension, on a connection of their own, as a keyboard gives
// them: the server sends them to the window that has the focus (under the pointer, where no window
// manager gives it), and the toolkit reads them as it reads a person's.
class XTestKeys {
 public:
  XTestKeys() : display_(XOpenDisplay(nullptr)) {}
  ~XTestKeys() {
    if (display_) XCloseDisplay(display_);
  }
  XTestKeys(const XTestKeys&) = delete;
  XTestKeys& operator=(const XTestKeys&) = delete;

  bool ready() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  // The pointer to (x, y) of the screen.
  void pointAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
  }
  // One key pressed and let go, sent at once.
  void type(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XFlush(display_);
  }

 private:
  Display* display_;
};

}  // namespace bench
