#include "platform/host/ClipboardRead.h"

#include <gdk/x11/gdkx.h>

#include "platform/host/ClipboardStream.h"
#include "platform/host/InputRouter.h"

namespace host {

namespace {

// On X11, pastes are read over a display connection of their own. GTK's X11 reader, once an owner dies
// in the middle of sending, waits on that transfer for good and reads nothing more over its connection;
// the connection is then left to it and the next paste opens another. The window's own connection never
// reads, so its drawing and input go on whatever an owner does.
GdkDisplay* gReading = nullptr;

GdkClipboard* readingClipboard(GtkWidget* widget) {
  GdkDisplay* shown = gtk_widget_get_display(widget);
  if (!GDK_IS_X11_DISPLAY(shown)) return gtk_widget_get_clipboard(widget);
  if (!gReading) gReading = gdk_display_open(gdk_display_get_name(shown));
  return gReading ? gdk_display_get_clipboard(gReading) : gtk_widget_get_clipboard(widget);
}

// The connection a read that did not end was on is given up to it.
void leaveReadingConnection(GdkClipboard* clipboard) {
  if (gReading && gdk_clipboard_get_display(clipboard) == gReading) gReading = nullptr;
}

}  // namespace

ClipboardRead::ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered)
    : widget_(widget), input_(input), delivered_(std::move(delivered)) {}

ClipboardRead::~ClipboardRead() {
  end();
}

void ClipboardRead::paste() {
  // A read still under way keeps its connection: the new one must not wait behind it.
  if (pasting_) leaveReadingConnection(pastingFrom_);
  end();
  if (!input_.requestPaste()) return;
  GdkClipboard* clipboard = readingClipboard(widget_);
  pastingFrom_ = clipboard;
  pasting_ = ClipboardStream::start(
      clipboard, [this, clipboard](ClipboardStream::Outcome outcome, const ClipboardText::Text& text) {
        if (outcome == ClipboardStream::Outcome::timedOut) leaveReadingConnection(clipboard);
        end();
        if (outcome == ClipboardStream::Outcome::text)
          input_.paste(text.text, text.leftOut, text.moreLeftOut, text.nuls);
        else
          input_.pasteFailed(outcome == ClipboardStream::Outcome::timedOut);
        if (delivered_) delivered_();
      });
}

void ClipboardRead::end() {
  pasting_.reset();
}

}  // namespace host
