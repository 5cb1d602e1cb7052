#include "platform/host/clipboard/ClipboardConnection.h"

#include <glib-unix.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The most one request reads of the property at a time, whatever the owner put there.
constexpr std::uint32_t kPropertyPart = 64 * 1024;

int gPasteConnections = 0;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

struct ClipboardConnection::State {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_atom_t clipboard = XCB_ATOM_NONE;
  xcb_atom_t utf8 = XCB_ATOM_NONE;
  xcb_atom_t incr = XCB_ATOM_NONE;
  xcb_atom_t property = XCB_ATOM_NONE;  // where the owner puts the text, on our window
  xcb_atom_t asked = XCB_ATOM_NONE;     // the kind of text asked for
  bool incremental = false;
  guint watch = 0;
  guint timer = 0;
  Done done;
  ClipboardTransfer transfer;

  ~State() { close(); }

  void close() {
    if (watch) g_source_remove(watch);
    watch = 0;
    if (timer) g_source_remove(timer);
    timer = 0;
    if (!connection) return;
    xcb_disconnect(connection);
    connection = nullptr;
    --gPasteConnections;
  }

  void ask(xcb_atom_t target) {
    asked = target;
    xcb_convert_selection(connection, window, clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }

  // Does what the transfer answered; true when the read ended, after which the state may be gone.
  bool follow(ClipboardTransfer::Step step) {
    switch (step.kind) {
      case ClipboardTransfer::Step::Kind::wait:
        return false;
      case ClipboardTransfer::Step::Kind::askLatin1:
        ask(XCB_ATOM_STRING);
        return false;
      case ClipboardTransfer::Step::Kind::end:
        break;
    }
    // The connection goes before anyone hears of the end, since the one told may give the read up.
    auto told = std::exchange(done, nullptr);
    close();
    if (told) told(step.outcome, step.text);
    return true;
  }

  // Reads the property in parts; the last part's read deletes it, which asks an incremental owner for
  // its next. True when the read ended.
  bool readProperty() {
    std::uint32_t offset = 0;
    std::size_t total = 0;
    for (bool first = true;; first = false) {
      const auto cookie = xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset,
                                           kPropertyPart / 4);
      Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
      if (!reply) return follow(transfer.connectionLost());
      const int length = xcb_get_property_value_length(reply.get());
      const bool isText = reply->type == asked && reply->format == 8;
      if (first && !incremental) {
        // Its first part says whether the text is here or comes in parts, each written on its own.
        if (reply->type == incr) {
          incremental = true;
          return follow(transfer.text());
        }
        if (!isText) return follow(transfer.noText());
        follow(transfer.text());
      } else if (length > 0 && !isText) {
        return follow(transfer.noText());
      }
      if (length > 0 && follow(transfer.part(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                             static_cast<std::size_t>(length))))
        return true;
      total += static_cast<std::size_t>(length);
      if (reply->bytes_after == 0) break;
      offset += static_cast<std::uint32_t>(length) / 4;
    }
    // An incremental owner ends with a part of no bytes.
    if (!incremental || total == 0) return follow(transfer.end());
    return false;
  }

  // True when the read ended.
  bool onEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
      case XCB_SELECTION_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != window || notify.selection != clipboard || notify.target != asked)
          return false;
        const auto state = transfer.state();
        if (state != ClipboardTransfer::State::askedUtf8 && state != ClipboardTransfer::State::askedLatin1)
          return false;
        if (notify.property == XCB_ATOM_NONE) return follow(transfer.noText());
        return readProperty();
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (!incremental || notify.window != window || notify.atom != property ||
            notify.state != XCB_PROPERTY_NEW_VALUE)
          return false;
        return readProperty();
      }
      default:
        return false;
    }
  }

  static gboolean onReadable(gint, GIOCondition, gpointer data) {
    auto* state = static_cast<State*>(data);
    // A reply waited for may have queued events behind it: the queue is emptied, not only the socket.
    while (xcb_generic_event_t* event = xcb_poll_for_event(state->connection)) {
      Reply<xcb_generic_event_t> held(event);
      if (state->onEvent(*event)) return G_SOURCE_REMOVE;
    }
    if (xcb_connection_has_error(state->connection) && state->follow(state->transfer.connectionLost()))
      return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
  }

  static gboolean onOverdue(gpointer data) {
    auto* state = static_cast<State*>(data);
    state->timer = 0;
    state->follow(state->transfer.timeLimit());
    return G_SOURCE_REMOVE;
  }

  xcb_atom_t atom(xcb_intern_atom_cookie_t cookie) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
};

std::unique_ptr<ClipboardConnection> ClipboardConnection::start(const std::string& display,
                                                                Selection selection, Done done) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->connection = connection;
  ++gPasteConnections;
  state->done = std::move(done);

  const auto intern = [connection](const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  };
  const auto clipboard = intern(selection == Selection::primary ? "PRIMARY" : "CLIPBOARD");
  const auto utf8 = intern("UTF8_STRING");
  const auto incr = intern("INCR");
  const auto property = intern("QINGLAN_PASTE");
  state->clipboard = state->atom(clipboard);
  state->utf8 = state->atom(utf8);
  state->incr = state->atom(incr);
  state->property = state->atom(property);
  if (!state->clipboard || !state->utf8 || !state->incr || !state->property) return nullptr;

  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem <= 0) return nullptr;
  // An unseen window of its own, told of changes to its properties: where the owner writes the text.
  state->window = xcb_generate_id(connection);
  const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, state->window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
  state->ask(state->utf8);
  if (xcb_connection_has_error(connection)) return nullptr;

  state->watch =
      g_unix_fd_add(xcb_get_file_descriptor(connection),
                    static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), State::onReadable, state.get());
  state->timer =
      g_timeout_add(static_cast<guint>(ClipboardText::kTimeLimit * 1000), State::onOverdue, state.get());
  return std::unique_ptr<ClipboardConnection>(new ClipboardConnection(std::move(state)));
}

ClipboardConnection::ClipboardConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}

ClipboardConnection::~ClipboardConnection() = default;

int ClipboardConnection::openNow() {
  return gPasteConnections;
}

}  // namespace host
