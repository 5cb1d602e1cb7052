#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/host/InputRouter.h"

namespace host {

class ScreenFit;

// The desktop's input method for the window: a toolkit context on the window's drawing area, told what
// the input being edited takes and where its caret is, whose preedit and commits go to the router.
class InputMethodBridge {
 public:
  // `changed` runs after the router took what the input method sent.
  InputMethodBridge(GtkWidget* widget, InputRouter& input, const ScreenFit& fit,
                    std::function<void()> changed);
  ~InputMethodBridge();
  InputMethodBridge(const InputMethodBridge&) = delete;
  InputMethodBridge& operator=(const InputMethodBridge&) = delete;

  // The context the key controller hands keys to first.
  GtkIMContext* context() const { return im_; }
  // The input method's candidates open beside the input being edited.
  void place();
  // The router's answer to whether the input method is focused: only while the window is active and an
  // input is edited, so nothing composes, with its candidate window, where nothing is edited.
  void setFocused(bool focused);
  // Another context of the window took the desktop input method's focus (an accessibility stand-in
  // focused by the toolkit): this one takes it back while it should have it.
  void reclaimFocus();
  // Text the input method composes before it commits, as its preedit signal brings it.
  void showPreedit(const std::string& text);
  // What the context was told of the input being edited: the toolkit's purpose and hints.
  std::pair<GtkInputPurpose, GtkInputHints> purposeAndHints() const;

 private:
  void editingBegan(InputRouter::InputPurpose purpose);
  void reset();
  static void onPreeditChanged(GtkIMContext* context, gpointer data);
  static void onCommit(GtkIMContext*, const char* text, gpointer data);

  InputRouter& input_;
  const ScreenFit& fit_;
  std::function<void()> changed_;
  GtkIMContext* im_ = nullptr;
  bool focused_ = false;
};

}  // namespace host
