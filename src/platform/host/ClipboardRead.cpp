#include "platform/host/ClipboardRead.h"

#include "platform/host/ClipboardStream.h"
#include "platform/host/InputRouter.h"

namespace host {

ClipboardRead::ClipboardRead(GtkWidget* widget, InputRouter& input, std::function<void()> delivered)
    : widget_(widget), input_(input), delivered_(std::move(delivered)) {}

ClipboardRead::~ClipboardRead() {
  end();
}

void ClipboardRead::paste() {
  end();
  if (!input_.requestPaste()) return;
  pasting_ =
      ClipboardStream::start(gtk_widget_get_clipboard(widget_),
                             [this](ClipboardStream::Outcome outcome, const ClipboardText::Text& text) {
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
