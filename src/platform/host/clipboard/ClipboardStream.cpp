#include "platform/host/clipboard/ClipboardStream.h"

#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace host {

namespace {

// UTF-8 first: an X11 owner's text in any of its formats comes so. Plain text is in the locale's charset.
const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", nullptr};
// What one read asks for: the most the reader holds at a time, whatever the owner sends.
constexpr gsize kPart = 64 * 1024;

// The stream's text as UTF-8, converted from the locale's charset where the owner sent plain text in it.
GInputStream* asUtf8(GInputStream* stream, const char* mimeType) {
  const char* charset = nullptr;
  if (!mimeType || std::strcmp(mimeType, "text/plain") != 0 || g_get_charset(&charset)) return stream;
  GCharsetConverter* converter = g_charset_converter_new("UTF-8", charset, nullptr);
  if (!converter) return stream;
  g_charset_converter_set_use_fallback(converter, TRUE);
  GInputStream* converted = g_converter_input_stream_new(stream, G_CONVERTER(converter));
  g_object_unref(converter);
  g_object_unref(stream);
  return converted;
}

}  // namespace

struct ClipboardStream::State : std::enable_shared_from_this<State> {
  Done done;  // empty once told, or given up
  GInputStream* stream = nullptr;
  ClipboardText text;
  bool wanted = true;                                 // false once what is kept and counted is complete
  std::vector<char> part = std::vector<char>(kPart);  // where a read pending in the toolkit writes
  guint timer = 0;

  ~State() {
    if (timer) g_source_remove(timer);
    g_clear_object(&stream);
  }

  void tell(Outcome outcome, const ClipboardText::Text& what = {}) {
    if (timer) g_source_remove(timer);
    timer = 0;
    wanted = false;
    if (auto told = std::exchange(done, nullptr)) told(outcome, what);
  }

  // A read that ends early brings the text where all of it that a paste keeps has come.
  void endEarly(Outcome otherwise) {
    if (text.isFull()) return tell(Outcome::text, text.finish(false));
    tell(otherwise);
  }

  // Every read holds the state, so the buffer it writes into lives as long as the toolkit may write.
  static void readNext(std::shared_ptr<State> self) {
    State& state = *self;
    g_input_stream_read_async(state.stream, state.part.data(), state.part.size(), G_PRIORITY_DEFAULT, nullptr,
                              onRead, new std::shared_ptr<State>(std::move(self)));
  }

  // The next read is asked for from the loop, never from within the callback of the last: GTK's X11
  // reader answers a read from within its own event handling and forgets, once the answer returns, any
  // read asked for meanwhile, which would then never end.
  static void readSoon(std::shared_ptr<State> self) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          readNext(*static_cast<std::shared_ptr<State>*>(data));
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<State>(std::move(self)),
        [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
  }

  static void onOpened(GObject* clipboard, GAsyncResult* result, gpointer data) {
    std::shared_ptr<State> self = std::move(*static_cast<std::shared_ptr<State>*>(data));
    delete static_cast<std::shared_ptr<State>*>(data);
    const char* mimeType = nullptr;
    GError* error = nullptr;
    GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(clipboard), result, &mimeType, &error);
    g_clear_error(&error);
    if (!stream) return self->tell(Outcome::failed);
    self->stream = asUtf8(stream, mimeType);
    readNext(std::move(self));
  }

  static void onRead(GObject* stream, GAsyncResult* result, gpointer data) {
    std::shared_ptr<State> self = std::move(*static_cast<std::shared_ptr<State>*>(data));
    delete static_cast<std::shared_ptr<State>*>(data);
    GError* error = nullptr;
    const gssize size = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    g_clear_error(&error);
    if (size < 0) return self->endEarly(Outcome::failed);
    if (size == 0) return self->tell(Outcome::text, self->text.finish(true));
    if (self->wanted && !self->text.append(self->part.data(), static_cast<std::size_t>(size)))
      self->tell(Outcome::text, self->text.finish(false));
    readSoon(std::move(self));
  }

  static gboolean onOverdue(gpointer data) {
    auto self = static_cast<State*>(data)->shared_from_this();
    self->timer = 0;
    self->endEarly(Outcome::timedOut);
    return G_SOURCE_REMOVE;
  }
};

std::unique_ptr<ClipboardStream> ClipboardStream::start(GdkClipboard* clipboard, Done done) {
  auto state = std::make_shared<State>();
  state->done = std::move(done);
  state->timer =
      g_timeout_add(static_cast<guint>(ClipboardText::kTimeLimit * 1000), State::onOverdue, state.get());
  gdk_clipboard_read_async(clipboard, kTextTypes, G_PRIORITY_DEFAULT, nullptr, State::onOpened,
                           new std::shared_ptr<State>(state));
  return std::unique_ptr<ClipboardStream>(new ClipboardStream(std::move(state)));
}

ClipboardStream::ClipboardStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

ClipboardStream::~ClipboardStream() {
  state_->done = nullptr;
  state_->wanted = false;
  if (state_->timer) g_source_remove(state_->timer);
  state_->timer = 0;
}

}  // namespace host
