// A page process as the accessibility bus sees it, for the finder's and the reading's tests: it joins the
// bus given on the command line, publishes what its kind says under the pages' path, says "ready" on its
// output, and on each line read afterwards publishes one root more (a page moved into it) and says "ready"
// again. The kinds "reading-…" publish a root whose tree holds texts and controls, as an engine's does.
#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.a11y.atspi.Accessible">
    <method name="GetChildAtIndex"><arg type="i" direction="in"/><arg type="(so)" direction="out"/></method>
    <method name="GetRole"><arg type="u" direction="out"/></method>
    <method name="GetChildren"><arg type="a(so)" direction="out"/></method>
    <property name="Name" type="s" access="read"/>
    <property name="Parent" type="(so)" access="read"/>
  </interface>
  <interface name="org.a11y.atspi.Socket">
    <method name="Embedded"><arg type="s" direction="in"/></method>
  </interface>
  <interface name="org.a11y.atspi.Text">
    <method name="GetText">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

struct Object {
  std::string path;
  std::string name;
  unsigned role = 0;
  std::string parent;  // a path of this connection, or the null object's
  std::string child;   // empty: none
  // The reading's kinds: the children after `child` (a path here, or "NAME:PATH" of another connection)
  // and the text, for an object that has the text interface.
  std::vector<std::string> more = {};
  const char* text = nullptr;
};

GDBusConnection* bus = nullptr;
GDBusNodeInfo* info = nullptr;
std::vector<Object*> objects;

void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
          GDBusMethodInvocation* invocation, gpointer data) {
  auto* object = static_cast<Object*>(data);
  const char* self = g_dbus_connection_get_unique_name(bus);
  if (std::strcmp(method, "GetChildAtIndex") == 0) {
    const std::string path = object->child.empty() ? "/org/a11y/atspi/null" : object->child;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("((so))", self, path.c_str()));
  } else if (std::strcmp(method, "GetRole") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", object->role));
  } else if (std::strcmp(method, "GetChildren") == 0) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("a(so)"));
    for (const std::string* child = object->child.empty() ? nullptr : &object->child; child;) {
      const std::size_t colon = child->find(':', 1);
      if ((*child)[0] == ':' && colon != std::string::npos) {
        g_variant_builder_add(&children, "(so)", child->substr(0, colon).c_str(),
                              child->substr(colon + 1).c_str());
      } else {
        g_variant_builder_add(&children, "(so)", self, child->c_str());
      }
      const std::size_t at =
          child == &object->child ? 0 : static_cast<std::size_t>(child - object->more.data()) + 1;
      child = at < object->more.size() ? &object->more[at] : nullptr;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(so))", &children));
  } else if (std::strcmp(method, "GetText") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", object->text));
  } else {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                   gpointer data) {
  auto* object = static_cast<Object*>(data);
  if (std::strcmp(name, "Name") == 0) return g_variant_new_string(object->name.c_str());
  return g_variant_new("(so)", g_dbus_connection_get_unique_name(bus), object->parent.c_str());
}

const GDBusInterfaceVTable kVTable = {call, property, nullptr, {}};

void publish(const Object& shape, bool socket) {
  auto* object = new Object(shape);
  objects.push_back(object);
  g_dbus_connection_register_object(bus, object->path.c_str(), info->interfaces[0], &kVTable, object, nullptr,
                                    nullptr);
  if (socket)
    g_dbus_connection_register_object(bus, object->path.c_str(), info->interfaces[1], &kVTable, object,
                                      nullptr, nullptr);
  if (object->text)
    g_dbus_connection_register_object(bus, object->path.c_str(), info->interfaces[2], &kVTable, object,
                                      nullptr, nullptr);
}

// An object of a reading's tree at /r/NAME, its children named likewise.
void node(const std::string& name, unsigned role, const char* text, std::vector<std::string> children,
          const std::string& accessibleName = "") {
  Object object{"/r/" + name, accessibleName, role, "/r/parent", "", {}, text};
  for (std::string& child : children) {
    if (child[0] != ':') child = "/r/" + child;
    if (object.child.empty()) {
      object.child = child;
    } else {
      object.more.push_back(child);
    }
  }
  publish(object, false);
}

// The root a reading starts at, with the engine's root and scroll pane above the document.
void readingRoot(const std::string& document) {
  publish({"/org/a11y/webkit/accessible/reading", "", ATSPI_ROLE_FILLER, "/org/a11y/atspi/null", "/r/pane"},
          true);
  node("pane", ATSPI_ROLE_SCROLL_PANE, nullptr, {document});
}

bool publishReading(const std::string& kind) {
  if (kind == "reading-form") {
    readingRoot("doc");
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, nullptr, {"head", "form"}, "充值");
    node("head", ATSPI_ROLE_SECTION, "充值", {});
    node("form", ATSPI_ROLE_FORM, nullptr, {"caption", "amount", "bank", "password", "note", "confirm"});
    node("caption", ATSPI_ROLE_SECTION, "充值\n  金额", {});
    node("amount", ATSPI_ROLE_SECTION, "60 元", {});
    node("bank", ATSPI_ROLE_LABEL, nullptr, {"bank_caption", "combo"});
    node("bank_caption", ATSPI_ROLE_SECTION, "选择银行", {});
    node("combo", ATSPI_ROLE_COMBO_BOX, nullptr, {"menu"}, "选择银行 请选择银行");
    node("menu", ATSPI_ROLE_MENU, nullptr, {"option"});
    node("option", ATSPI_ROLE_MENU_ITEM, nullptr, {}, "工商银行");
    node("password", ATSPI_ROLE_PASSWORD_TEXT, "246810", {}, "支付密码");
    node("note", ATSPI_ROLE_ENTRY, "周末  到账", {}, "备注");
    node("confirm", ATSPI_ROLE_PUSH_BUTTON, nullptr, {}, "确认充值");
  } else if (kind == "reading-inline") {
    // Objects held inside a text are read where they stand; one it does not place comes after it.
    readingRoot("doc");
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, "投标金额\xEF\xBF\xBC元，\xEF\xBF\xBC可用",
         {"figure", "link", "after"});
    node("figure", ATSPI_ROLE_SECTION, "1000", {});
    node("link", ATSPI_ROLE_LINK, "详情", {}, "详情");
    node("after", ATSPI_ROLE_SECTION, "余额", {});
  } else if (kind == "reading-strangers") {
    // A child served elsewhere is not followed; one that does not answer is passed over.
    readingRoot("doc");
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, nullptr, {"before", ":1.999:/r/elsewhere", "gone", "after"});
    node("before", ATSPI_ROLE_SECTION, "前", {});
    node("after", ATSPI_ROLE_SECTION, "后", {});
  } else if (kind == "reading-deep") {
    readingRoot("level_0");
    for (int i = 0; i < 200; ++i)
      node("level_" + std::to_string(i), ATSPI_ROLE_SECTION, "层\xEF\xBF\xBC",
           {"level_" + std::to_string(i + 1)});
  } else if (kind == "reading-cycle") {
    // An object that names its ancestor among its children: the walk ends at its bound all the same.
    readingRoot("doc");
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, nullptr, {"loop"});
    node("loop", ATSPI_ROLE_SECTION, "环", {"doc"});
  } else if (kind == "reading-wide") {
    // The same leaf listed again and again, more often than a reading takes objects.
    readingRoot("doc");
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, nullptr, std::vector<std::string>(3000, "leaf"));
    node("leaf", ATSPI_ROLE_SECTION, "叶", {});
  } else if (kind == "reading-long") {
    static const std::string longText = [] {
      std::string text;
      for (int i = 0; i < 4000; ++i) text += "金";  // 12,000 bytes
      return text;
    }();
    readingRoot("doc");
    std::vector<std::string> children;
    for (int i = 0; i < 4; ++i) {
      children.push_back("long_" + std::to_string(i));
      node(children.back(), ATSPI_ROLE_SECTION, longText.c_str(), {});
    }
    node("doc", ATSPI_ROLE_DOCUMENT_WEB, nullptr, children);
  } else {
    return false;
  }
  return true;
}

// A page's root, its scroll pane and its document, as the engine publishes them.
void publishPage(const std::string& id, const std::string& title, bool parented = false, bool socket = true) {
  const std::string root = "/org/a11y/webkit/accessible/" + id;
  const std::string pane = "/org/a11y/atspi/accessible/pane_" + id;
  const std::string document = "/org/a11y/atspi/accessible/doc_" + id;
  publish({root, "", 49, parented ? "/org/a11y/atspi/accessible/1" : "/org/a11y/atspi/null", pane}, socket);
  publish({pane, "", 51, root, document}, false);
  publish({document, title, 95, pane, ""}, false);
}

gboolean onLine(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_free(line);
    std::exit(0);  // the test went
  }
  g_free(line);
  static int next = 1;
  ++next;
  publishPage("page_" + std::to_string(next), "第" + std::to_string(next) + "页");
  std::printf("ready\n");
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BUS-ADDRESS KIND\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[2];
  bus = g_dbus_connection_new_for_address_sync(
      argv[1],
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus) return 1;
  info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  if (kind == "page") {
    publishPage("page_1", "合作方充值");
  } else if (kind == "bare-root") {
    publish({"/org/a11y/webkit/accessible/bare", "", 49, "/org/a11y/atspi/null", ""}, true);
  } else if (kind == "embedded-root") {
    publishPage("page_1", "合作方充值", true);
  } else if (kind == "no-socket") {
    publishPage("page_1", "合作方充值", false, false);
  } else if (kind == "long-name") {
    publishPage(std::string(100, 'a'), "合作方充值");
  } else if (kind == "many-roots") {
    for (int i = 0; i < 300; ++i) publishPage("page_" + std::to_string(i), "页");
  } else if (kind == "document-elsewhere") {
    // The root names a child served by another connection: its name is not read from there.
    publish({"/org/a11y/webkit/accessible/page_1", "", 49, "/org/a11y/atspi/null", ""}, true);
  } else if (kind.rfind("reading-", 0) == 0) {
    if (!publishReading(kind)) {
      std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
      return 2;
    }
  } else if (kind != "empty") {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }
  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), onLine, nullptr);
  std::printf("ready %s\n", g_dbus_connection_get_unique_name(bus));
  std::fflush(stdout);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
