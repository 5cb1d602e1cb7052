// A page process as the accessibility bus sees it, for the finder's tests: it joins the bus given on the
// command line, publishes what its kind says under the pages' path, says "ready" on its output, and on
// each line read afterwards publishes one root more (a page moved into it) and says "ready" again.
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
    <property name="Name" type="s" access="read"/>
    <property name="Parent" type="(so)" access="read"/>
  </interface>
  <interface name="org.a11y.atspi.Socket">
    <method name="Embedded"><arg type="s" direction="in"/></method>
  </interface>
</node>)xml";

struct Object {
  std::string path;
  std::string name;
  unsigned role = 0;
  std::string parent;  // a path of this connection, or the null object's
  std::string child;   // empty: none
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
