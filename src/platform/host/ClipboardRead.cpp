#include "platform/host/ClipboardRead.h"

#include <cstring>

#include "platform/host/ClipboardText.h"
#include "platform/host/InputRouter.h"

namespace host {

namespace {

constexpr gsize kPasteChunk = 64 * 1024;

}  // namespace

ClipboardRead::ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered)
    : widget_(widget), input_(input), delivered_(std::move(delivered)) {}

ClipboardRead::~ClipboardRead() {
  end();
}

// The clipboard's text, when it comes, goes into the input it was asked for. GTK's own text reader
// takes every text format the owner offers and puts together what owners send in parts; its start is
// kept, the rest only counted. A read that fails or takes too long says so.
void ClipboardRead::paste() {
  end();
  if (!input_.requestPaste()) return;
  pasting_ = g_cancellable_new();
  pasteTimer_ = g_timeout_add(static_cast<guint>(ClipboardText::kTimeLimit * 1000), onPasteOverdue, this);
  gdk_clipboard_read_text_async(gtk_widget_get_clipboard(widget_), pasting_, onClipboardText, this);
}

void ClipboardRead::end() {
  if (pasteTimer_) g_source_remove(pasteTimer_);
  pasteTimer_ = 0;
  if (pasting_) g_cancellable_cancel(pasting_);
  g_clear_object(&pasting_);
}

void ClipboardRead::fail(bool timedOut) {
  end();
  input_.pasteFailed(timedOut);
  if (delivered_) delivered_();
}

gboolean ClipboardRead::onPasteOverdue(gpointer data) {
  auto* self = static_cast<ClipboardRead*>(data);
  self->pasteTimer_ = 0;
  self->fail(true);
  return G_SOURCE_REMOVE;
}

void ClipboardRead::onClipboardText(GObject* clipboard, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, &error);
  // A cancelled read belongs to a paste given up or a window that is gone.
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_clear_error(&error);
  if (cancelled) {
    g_free(text);
    return;
  }
  auto* self = static_cast<ClipboardRead*>(data);
  if (!text) {
    self->fail(false);
    return;
  }
  // GTK hands over UTF-8, whichever format the owner sent.
  ClipboardText assembled;
  assembled.append(text, std::strlen(text));
  g_free(text);
  const ClipboardText::Text pasted = assembled.finish();
  self->end();
  self->input_.paste(pasted.text, pasted.leftOut);
  if (self->delivered_) self->delivered_();
}

}  // namespace host
