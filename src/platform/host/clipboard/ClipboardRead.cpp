#include "platform/host/clipboard/ClipboardRead.h"

#include <gdk/x11/gdkx.h>

#include "platform/host/clipboard/ClipboardConnection.h"
#include "platform/host/clipboard/ClipboardStream.h"
#include "platform/host/input/InputRouter.h"

namespace host {

ClipboardRead::ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered)
    : widget_(widget), input_(input), delivered_(std::move(delivered)) {}

ClipboardRead::~ClipboardRead() {
  end();
}

void ClipboardRead::paste(bool primary) {
  // The read under way goes first, with its connection, so that a held Ctrl+V never holds more than one.
  end();
  if (!input_.requestPaste()) return;
  auto done = [this](ClipboardOutcome outcome, const ClipboardText::Text& text) {
    end();
    deliver(outcome, text);
  };
  GdkDisplay* shown = gtk_widget_get_display(widget_);
  if (!GDK_IS_X11_DISPLAY(shown)) {
    pasting_ = ClipboardStream::start(
        primary ? gtk_widget_get_primary_clipboard(widget_) : gtk_widget_get_clipboard(widget_),
        std::move(done));
    return;
  }
  // GTK's X11 reader waits for good on an owner that died mid-transfer and cannot be made to let go of
  // its connection, so the read is our own, on a connection we can close whatever the owner does.
  reading_ = ClipboardConnection::start(
      gdk_display_get_name(shown),
      primary ? ClipboardConnection::Selection::primary : ClipboardConnection::Selection::clipboard,
      std::move(done));
  if (!reading_) deliver(ClipboardOutcome::failed, {});
}

void ClipboardRead::deliver(ClipboardOutcome outcome, const ClipboardText::Text& text) {
  if (outcome == ClipboardOutcome::text)
    input_.paste(text.text, text.leftOut, text.moreLeftOut, text.nuls);
  else
    input_.pasteFailed(outcome == ClipboardOutcome::timedOut);
  if (delivered_) delivered_();
}

void ClipboardRead::end() {
  reading_.reset();
  pasting_.reset();
}

}  // namespace host
