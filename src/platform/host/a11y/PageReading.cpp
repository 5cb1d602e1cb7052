#include "platform/host/a11y/PageReading.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// Named, not anonymous: the sources of one library are built together, and Impl holds a Reading.
namespace page_reading {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr std::string_view kNullPath = "/org/a11y/atspi/null";
constexpr int kCallTimeoutMs = 5000;
// U+FFFC: where a text holds an object of its own (a link, a figure set apart), one for each child.
constexpr std::string_view kObjectHere = "\xEF\xBF\xBC";

// How an object is read.
enum class Reading { text, control, entry, secret };

Reading readingOf(guint32 role) {
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_IMAGE:
      return Reading::control;
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_SPIN_BUTTON:
      return Reading::entry;
    case ATSPI_ROLE_PASSWORD_TEXT:
      return Reading::secret;
    default:
      return Reading::text;
  }
}

// A piece as it is said: valid UTF-8 within the bound (cut at a character), each run of white space one
// space, none at the ends.
std::string piece(std::string_view raw) {
  if (raw.size() > PageReading::kMostPiece) raw = raw.substr(0, PageReading::kMostPiece);
  const gchar* end = nullptr;
  g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), &end);
  raw = raw.substr(0, static_cast<std::size_t>(end - raw.data()));
  std::string out;
  bool space = false;
  for (char c : raw) {
    if (g_ascii_isspace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace page_reading

struct PageReading::Impl : std::enable_shared_from_this<Impl> {
  struct Node {
    std::string path;
    int depth = 0;
    page_reading::Reading reading = page_reading::Reading::text;
    std::string name;
    std::string text;
    std::vector<std::size_t> children;
  };

  GDBusConnection* bus = nullptr;
  GCancellable* cancellable = nullptr;  // the reading under way's
  Done done;
  std::string connection;
  std::vector<Node> nodes;
  std::size_t next = 0;  // the node being read; those before it are read
  std::optional<std::string> document;

  using Then = void (Impl::*)(GVariant* reply);

  void call(const char* interface, const char* method, GVariant* arguments, const char* replyType,
            Then then) {
    struct Pending {
      std::weak_ptr<Impl> impl;
      GCancellable* cancellable;
      Then then;
    };
    auto* pending = new Pending{weak_from_this(), G_CANCELLABLE(g_object_ref(cancellable)), then};
    g_dbus_connection_call(
        bus, connection.c_str(), nodes[next].path.c_str(), interface, method, arguments,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, page_reading::kCallTimeoutMs, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          auto impl = pending->impl.lock();
          // Cancelled: a newer reading took its place, or the reading went.
          if (impl && !g_cancellable_is_cancelled(pending->cancellable)) ((*impl).*(pending->then))(reply);
          if (reply) g_variant_unref(reply);
          g_object_unref(pending->cancellable);
        },
        pending);
  }

  void start(const std::string& plugId, Done whenDone) {
    stop();
    const std::size_t colon = plugId.find(':', 1);
    if (plugId.empty() || plugId[0] != ':' || colon == std::string::npos) {
      if (whenDone) whenDone({}, {});
      return;
    }
    cancellable = g_cancellable_new();
    done = std::move(whenDone);
    connection = plugId.substr(0, colon);
    nodes.assign(1, Node{plugId.substr(colon + 1), 0, page_reading::Reading::text, {}, {}, {}});
    next = 0;
    document.reset();
    visit();
  }

  void stop() {
    if (!cancellable) return;
    g_cancellable_cancel(cancellable);
    g_clear_object(&cancellable);
    done = nullptr;
    nodes.clear();
  }

  void visit() {
    if (next >= nodes.size()) return finish();
    call(page_reading::kAccessible, "GetRole", nullptr, "(u)", &Impl::onRole);
  }

  void advance() {
    ++next;
    visit();
  }

  void onRole(GVariant* reply) {
    if (!reply) return advance();
    guint32 role = 0;
    g_variant_get(reply, "(u)", &role);
    nodes[next].reading = page_reading::readingOf(role);
    if (role == ATSPI_ROLE_DOCUMENT_WEB && !document)
      return call("org.freedesktop.DBus.Properties", "Get",
                  g_variant_new("(ss)", page_reading::kAccessible, "Name"), "(v)", &Impl::onDocumentName);
    if (nodes[next].reading == page_reading::Reading::text)
      return call(page_reading::kText, "GetText", g_variant_new("(ii)", 0, -1), "(s)", &Impl::onText);
    call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", page_reading::kAccessible, "Name"),
         "(v)", &Impl::onName);
  }

  static std::string nameIn(GVariant* reply) {
    std::string out;
    if (!reply) return out;
    GVariant* name = nullptr;
    g_variant_get(reply, "(v)", &name);
    if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
      out = page_reading::piece(g_variant_get_string(name, nullptr));
    g_variant_unref(name);
    return out;
  }

  void onDocumentName(GVariant* reply) {
    document = nameIn(reply);
    call(page_reading::kText, "GetText", g_variant_new("(ii)", 0, -1), "(s)", &Impl::onText);
  }

  void onName(GVariant* reply) {
    nodes[next].name = nameIn(reply);
    // A control is read by its name; an entry's words follow it, a password field's never do.
    if (nodes[next].reading == page_reading::Reading::entry)
      return call(page_reading::kText, "GetText", g_variant_new("(ii)", 0, -1), "(s)", &Impl::onText);
    advance();
  }

  void onText(GVariant* reply) {
    if (reply) {
      const gchar* text = nullptr;
      gsize length = 0;
      GVariant* value = g_variant_get_child_value(reply, 0);
      text = g_variant_get_string(value, &length);
      nodes[next].text.assign(text, std::min<std::size_t>(length, kMostPiece));
      g_variant_unref(value);
    }
    if (nodes[next].reading == page_reading::Reading::entry) {
      nodes[next].text = page_reading::piece(nodes[next].text);
      return advance();
    }
    if (nodes[next].depth >= kMostDepth) return advance();
    call(page_reading::kAccessible, "GetChildren", nullptr, "(a(so))", &Impl::onChildren);
  }

  void onChildren(GVariant* reply) {
    if (reply) {
      GVariantIter* iter = nullptr;
      const gchar* name = nullptr;
      const gchar* path = nullptr;
      g_variant_get(reply, "(a(so))", &iter);
      while (g_variant_iter_loop(iter, "(&s&o)", &name, &path)) {
        if (nodes.size() >= kMostObjects) break;
        // Only the page's own objects: another connection's are not followed.
        if (connection != name || page_reading::kNullPath == path) continue;
        nodes[next].children.push_back(nodes.size());
        nodes.push_back(Node{path, nodes[next].depth + 1, page_reading::Reading::text, {}, {}, {}});
      }
      g_variant_iter_free(iter);
    }
    advance();
  }

  struct Said {
    std::string words;
    std::string last;  // the piece said last
    void add(const std::string& part) {
      if (part.empty()) return;
      if (!words.empty()) words += ' ';
      words += part;
      last = part;
    }
    // A control named by the text said just before it (its label) is not heard to repeat it.
    void addControl(const std::string& name) {
      const bool labelled = !last.empty() && name.compare(0, last.size(), last) == 0 &&
                            (name.size() == last.size() || name[last.size()] == ' ');
      add(labelled ? name.substr(std::min(name.size(), last.size() + 1)) : name);
    }
  };

  void say(std::size_t index, Said& said) const {
    const Node& node = nodes[index];
    switch (node.reading) {
      case page_reading::Reading::control:
      case page_reading::Reading::secret:
        return said.addControl(node.name);
      case page_reading::Reading::entry:
        said.addControl(node.name);
        return said.add(node.text);
      case page_reading::Reading::text:
        break;
    }
    // Each object the text holds is read where it stands; children it does not place come after it.
    std::size_t child = 0;
    std::string_view rest = node.text;
    for (std::size_t at; (at = rest.find(page_reading::kObjectHere)) != std::string_view::npos;) {
      said.add(page_reading::piece(rest.substr(0, at)));
      if (child < node.children.size()) say(node.children[child++], said);
      rest.remove_prefix(at + page_reading::kObjectHere.size());
    }
    said.add(page_reading::piece(rest));
    for (; child < node.children.size(); ++child) say(node.children[child], said);
  }

  void finish() {
    Said said;
    if (!nodes.empty()) say(0, said);
    std::string words = std::move(said.words);
    if (words.size() > kMostWords) {
      std::size_t cut = kMostWords;
      while (cut > 0 && (static_cast<unsigned char>(words[cut]) & 0xC0) == 0x80) --cut;
      words.resize(cut);
      while (!words.empty() && words.back() == ' ') words.pop_back();
    }
    Done whenDone = std::move(done);
    const std::string documentName = document.value_or("");
    g_clear_object(&cancellable);
    done = nullptr;
    nodes.clear();
    if (whenDone) whenDone(words, documentName);
  }
};

PageReading::PageReading(GDBusConnection* bus) : impl_(std::make_shared<Impl>()) {
  impl_->bus = G_DBUS_CONNECTION(g_object_ref(bus));
}

PageReading::~PageReading() {
  impl_->stop();
  g_object_unref(impl_->bus);
}

void PageReading::read(const std::string& plugId, Done done) {
  impl_->start(plugId, std::move(done));
}

bool PageReading::isReading() const {
  return impl_->cancellable != nullptr;
}

}  // namespace host
