#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace host {

class ClipboardStream;
class InputRouter;

// A paste's read of the desktop clipboard in the window: asked of the toolkit for the input being edited,
// read as a bounded stream, and handed to the router when it comes (or its failure when it does not).
// On X11 the reads go over a display connection of their own, which a read that ran out of time or was
// replaced while under way keeps: the next paste opens another.
class ClipboardRead {
 public:
  // `widget` gives the clipboard; `delivered` runs after the router took the text or the failure.
  ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered);
  ~ClipboardRead();
  ClipboardRead(const ClipboardRead&) = delete;
  ClipboardRead& operator=(const ClipboardRead&) = delete;

  // Ctrl+V: a new read for the input being edited now, in place of one still under way.
  void paste();
  // Gives up the read under way, if any; the toolkit's transfer is left to run out.
  void end();

 private:
  GtkWidget* widget_;
  InputRouter& input_;
  std::function<void()> delivered_;
  std::unique_ptr<ClipboardStream> pasting_;
  GdkClipboard* pastingFrom_ = nullptr;  // the clipboard `pasting_` reads
};

}  // namespace host
