#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/host/clipboard/ClipboardTransfer.h"

namespace host {

class ClipboardConnection;
class ClipboardStream;
class InputRouter;

// A paste's read of the desktop clipboard in the window: asked for the input being edited, read as a
// bounded stream, and handed to the router when it comes (or its failure when it does not). On X11 each
// read goes over a display connection of its own, closed as soon as the read ends or is replaced, so one
// paste connection at most is open at any time; when none can be opened the paste fails, and the window's
// own connection never reads. Elsewhere the toolkit reads.
class ClipboardRead {
 public:
  // `widget` gives the clipboard; `delivered` runs after the router took the text or the failure.
  ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered);
  ~ClipboardRead();
  ClipboardRead(const ClipboardRead&) = delete;
  ClipboardRead& operator=(const ClipboardRead&) = delete;

  // Ctrl+V: a new read for the input being edited now, in place of one still under way; with `primary`,
  // of the primary selection (the middle button's paste) rather than the clipboard.
  void paste(bool primary = false);
  // Gives up the read under way, if any: its connection is closed (the toolkit's transfer, elsewhere, is
  // left to run out).
  void end();

 private:
  void deliver(ClipboardOutcome outcome, const ClipboardText::Text& text);

  GtkWidget* widget_;
  InputRouter& input_;
  std::function<void()> delivered_;
  std::unique_ptr<ClipboardConnection> reading_;  // on X11
  std::unique_ptr<ClipboardStream> pasting_;      // elsewhere
};

}  // namespace host
