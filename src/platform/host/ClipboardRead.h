#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace host {

class InputRouter;

// A paste's read of the desktop clipboard in the window: asked of the toolkit for the input being edited,
// bounded in time, and handed to the router when it comes (or its failure when it does not).
class ClipboardRead {
 public:
  // `widget` gives the clipboard; `delivered` runs after the router took the text or the failure.
  ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered);
  ~ClipboardRead();
  ClipboardRead(const ClipboardRead&) = delete;
  ClipboardRead& operator=(const ClipboardRead&) = delete;

  // Ctrl+V: a new read for the input being edited now, in place of one still under way.
  void paste();
  // Gives up the read under way, if any.
  void end();

 private:
  static gboolean onPasteOverdue(gpointer data);
  static void onClipboardText(GObject* clipboard, GAsyncResult* result, gpointer data);
  void fail(bool timedOut);

  GtkWidget* widget_;
  InputRouter& input_;
  std::function<void()> delivered_;
  GCancellable* pasting_ = nullptr;  // the clipboard read under way, cancelled with the window
  guint pasteTimer_ = 0;             // ends a read that takes too long
};

}  // namespace host
