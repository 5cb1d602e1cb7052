#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace host {

class InputMethodBridge;
class InputRouter;
class ScreenFit;

// The window's keys, each given to its target as it is delivered (not as it was typed: a key held behind
// the input method's decision goes where keys go when its turn comes).
//
// clang-format off
// | the key                         | a reader's listener keeps it | a live page holds the keys             | otherwise                                 |
// |---------------------------------|------------------------------|----------------------------------------|-------------------------------------------|
// | pressed                         | goes no further              | the page's; Tab, Backtab, Escape noted | the input method's, then the screen's     |
// | released                        | goes no further              | the page's                             | the input method's                        |
// | Escape the page left            | (never reaches the page)     | presses the screen's back arrow        | (the screen had it)                       |
// | held, its turn come             | (was asked when it came)     | put to the display again, for the page | the screen's: a command or router's key   |
// clang-format on
//
// The screen's keys: a clipboard command (paste, copy, cut) or one of the router's keys (KeyMapping).
class KeyDelivery {
 public:
  struct Parts {
    GtkWidget* window = nullptr;  // the keys are taken on it, before any widget
    GtkWidget* area = nullptr;    // the screen's widget: the input method's and the clipboard's
    // A screen reader's listeners, each key first: true when one kept it.
    std::function<bool(GdkEvent*)> forReaders;
    // The desktop's clipboard into the input being edited.
    std::function<void()> paste;
    // Input was handled: what it changed is presented.
    std::function<void()> changed;
  };
  KeyDelivery(Parts parts, InputRouter& input, const ScreenFit& fit);
  ~KeyDelivery();
  KeyDelivery(const KeyDelivery&) = delete;
  KeyDelivery& operator=(const KeyDelivery&) = delete;

  // The input method's module and its daemon's connection cost a start milliseconds the first frame does
  // not need: it is made once that frame is shown, or as soon as something needs it, such as a key typed
  // before (which then waits for it, so keys keep their order).
  InputMethodBridge& inputMethod();
  // Its candidates follow the caret, once it is made.
  void placeInputMethod();
  // Whether a live page holds the keys, asked anew of the keyboard's focus.
  bool followPageFocus();

 private:
  static gboolean onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                               gpointer data);
  static void onKeyReleased(GtkEventControllerKey* controller, guint, guint, GdkModifierType, gpointer data);
  static gboolean onKeyLeftByPage(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                                  gpointer data);
  bool keyToPage(GdkEvent* event);
  bool routeKey(GdkEvent* event);
  bool routeKey(guint keyval, GdkModifierType state);

  Parts parts_;
  InputRouter& input_;
  const ScreenFit& fit_;
  std::unique_ptr<InputMethodBridge> inputMethod_;
  bool keysToPage_ = false;
  GtkEventController* keys_ = nullptr;
  GtkEventController* leftByPage_ = nullptr;
};

}  // namespace host
