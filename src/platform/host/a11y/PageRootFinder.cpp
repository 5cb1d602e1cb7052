/*
 * Watches the accessibility bus for page roots published by processes that descend from a given
 * ancestor, and hands each new root to a callback once. Bus connections come from a listing and
 * from the daemon's signals; each goes through a try: its process is checked, its page nodes
 * listed, then judged one by one, with the results reported at the end of the try. A try that
 * yields nothing new is repeated on a timer until its count runs out. The steps are asynchronous
 * and pass one owned attempt along, while the shared state says which connections are pending,
 * accepted or refused. Stopping cancels the calls and timers together. A separate function opens
 * the bus connection this work needs.
 */
#include "platform/host/a11y/PageRootFinder.h"

#include <charconv>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/BoundedFile.h"

namespace host {

namespace {

constexpr const char* kPagesPath = "/org/a11y/webkit/accessible";
constexpr std::string_view kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr std::string_view kSocket = "org.a11y.atspi.Socket";
// Sizes are in bytes. An answer over a size limit is dropped whole rather than cut, so a shortened
// name or address is not mistaken for a real one.
constexpr std::size_t kMostIntrospection = 64 * 1024;
constexpr std::size_t kMostNodes = 256;
constexpr std::size_t kMostNodeName = 64;
constexpr std::size_t kMostName = 1024;
constexpr std::size_t kMostAddress = 4096;
// Ends the climb through parent processes even if the chain read from /proc is longer or keeps
// changing.
constexpr int kMostGenerations = 64;
constexpr int kCallTimeoutMs = 5000;
constexpr guint32 kRoleDocumentWeb = 95;  // ATSPI_ROLE_DOCUMENT_WEB
// The document lies under the root's scroll pane; deeper is not a page's root.
constexpr int kMostDepthToDocument = 3;

// The name is appended to an object path, so only characters valid in one path element pass: a
// slash would point elsewhere, and an empty name would leave a trailing slash, which is no valid
// path.
bool nodeNameFits(std::string_view name) {
  if (name.empty() || name.size() > kMostNodeName) return false;
  for (char c : name)
    if (!g_ascii_isalnum(c) && c != '_') return false;
  return true;
}

// Returns 0 when the process is gone or its line cannot be parsed, which also ends the climb in
// descendsFrom.
pid_t parentOf(pid_t pid) {
  const base::BoundedFile file = base::readBoundedFile("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!file.ok()) return 0;
  const std::string& stat = *file.bytes;
  // "pid (name) state parent …": the name may hold anything, so the fields are read after its last ')'.
  const std::size_t close = stat.rfind(')');
  // For "42 (a) b) S 7 1", the last ')' stands before " S 7 1", so the state is S and the number
  // after the next space gives 7.
  if (close == std::string::npos) return 0;
  const std::size_t state = stat.find_first_not_of(' ', close + 1);
  const std::size_t parent = state == std::string::npos ? state : stat.find(' ', state);
  if (parent == std::string::npos) return 0;
  pid_t value = 0;
  const char* begin = stat.data() + parent + 1;
  // from_chars skips no leading white space, so begin has to lie exactly one past the space.
  const auto [end, error] = std::from_chars(begin, stat.data() + stat.size(), value);
  return error == std::errc() && end != begin ? value : 0;
}

// The climb starts at the parent, so the ancestor itself does not count as its own descendant.
// With ancestor 100, process 300 under 200 under 100 matches on the second turn; reaching 1 or a
// failed read (0) ends it with false.
bool descendsFrom(pid_t pid, pid_t ancestor) {
  for (int i = 0; i < kMostGenerations && pid > 1; ++i) {
    pid = parentOf(pid);
    if (pid == ancestor) return true;
  }
  return false;
}

// A child node of the pages' path, or an interface a node has, as introspection names them.
std::vector<std::string> introspected(GVariant* reply, bool interfaces) {
  std::vector<std::string> names;
  const gchar* xml = nullptr;
  // The "&s" format borrows the text from the reply, so it is valid only while the caller holds
  // the reply.
  g_variant_get(reply, "(&s)", &xml);
  if (!xml || std::string_view(xml).size() > kMostIntrospection) return names;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
  if (!info) return names;
  if (interfaces) {
    // Interfaces past the limit are merely ignored, while too many child nodes void the whole list
    // below.
    for (std::size_t i = 0; info->interfaces && info->interfaces[i] && i < kMostNodes; ++i)
      names.emplace_back(info->interfaces[i]->name);
  } else {
    std::size_t count = 0;
    while (info->nodes && info->nodes[count]) ++count;
    // More children than page processes could ever have: not a page's publisher.
    if (count <= kMostNodes) {
      for (std::size_t i = 0; i < count; ++i)
        if (info->nodes[i]->path && nodeNameFits(info->nodes[i]->path))
          names.emplace_back(info->nodes[i]->path);
    }
  }
  // The names were copied into strings above, because those in info die with it.
  g_dbus_node_info_unref(info);
  return names;
}

// An object's reference on the bus, (so), from a reply that holds one.
std::pair<std::string, std::string> reference(GVariant* value) {
  // g_variant_get requires a matching type, and this value can come out of a variant whose content
  // the other process chose. Anything else, null included, gives a pair of empty strings, which
  // callers treat as no object.
  if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE("(so)"))) return {};
  const gchar* name = nullptr;
  const gchar* path = nullptr;
  g_variant_get(value, "(&s&o)", &name, &path);
  return {name, path};
}

}  // namespace

// Owned through a shared pointer so that callbacks can hold weak ones: a reply or timer that
// arrives after the finder is destroyed fails to lock and does nothing but free its data.
struct PageRootFinder::Impl : std::enable_shared_from_this<Impl> {
  // The constructor takes a reference and the destructor drops it.
  GDBusConnection* bus = nullptr;
  pid_t ancestor = 0;
  Found found;
  std::function<void()> settled;
  // Non-null exactly while watching. All bus calls of a watch share it, so one cancel reaches each
  // of them.
  GCancellable* cancellable = nullptr;
  guint subscription = 0;
  // Plug ids already handed to found. Stopping does not clear it, so a later watch does not report
  // the same root again.
  std::set<std::string> reported;
  struct Looking {
    // Includes the try under way. It stays above 0 while a connection is pending, also during the
    // wait between tries, which is how lookAt tells a known connection from a new one.
    int triesLeft = 0;
    guint retry = 0;  // the timer of the next try, 0 while one is under way
  };
  std::map<std::string, Looking> looking;  // by connection
  std::set<std::string> ours;              // connections of processes that descend from the ancestor
  std::set<std::string> strangers;         // connections of other processes: never asked again
  int tries = 50;
  guint intervalMs = 100;

  // One try at one connection: its candidates judged one after another, the roots found reported
  // together at its end.
  struct Attempt {
    // Weak, so that a call in flight does not keep a destroyed finder alive.
    std::weak_ptr<Impl> impl;
    std::string connection;
    std::vector<std::string> candidates;
    std::size_t next = 0;
    std::vector<PageRoot> roots;
    PageRoot root;                           // the candidate being judged
    std::pair<std::string, std::string> at;  // where the walk to its document is
    int depth = 0;
  };
  using Then = void (*)(Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply);

  bool watching() const { return cancellable != nullptr; }

  // Sends one call to the attempt's connection and hands the attempt on to then with the reply, or
  // with null on an error, a timeout or an answer not of replyType. Thus then may unpack a
  // non-null reply without checking its outer type. The reply is only lent to then and released
  // afterwards.
  void call(std::unique_ptr<Attempt> attempt, const std::string& path, const char* interface,
            const char* method, GVariant* arguments, const char* replyType, Then then) {
    struct Pending {
      std::unique_ptr<Attempt> attempt;
      Then then;
    };
    // Copied first, because the attempt is moved into pending on the next line.
    const std::string destination = attempt->connection;
    auto* pending = new Pending{std::move(attempt), then};
    g_dbus_connection_call(
        bus, destination.c_str(), path.c_str(), interface, method, arguments, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          // GDBus runs this callback for cancelled calls too, so taking ownership here frees the
          // attempt on each path.
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          // The locked pointer keeps Impl alive until then returns, even if a user callback
          // destroys the finder meanwhile.
          auto impl = pending->attempt->impl.lock();
          // Cancelled: the finder stopped or went, and its connection state with it.
          if (impl && impl->watching() && !g_cancellable_is_cancelled(impl->cancellable))
            pending->then(*impl, std::move(pending->attempt), reply);
          if (reply) g_variant_unref(reply);
        },
        pending);
  }

  // Starts tries at a connection, or refills the count of one already pending, so there are not
  // two chains of tries for one connection. Called again with 3 of 50 tries left, it sets 50 and
  // lets the running chain go on.
  void lookAt(const std::string& connection) {
    if (strangers.count(connection) || connection == g_dbus_connection_get_unique_name(bus)) return;
    // A missing entry is created here with triesLeft 0, which the next line reads as not yet under
    // way.
    Looking& state = looking[connection];
    const bool underWay = state.triesLeft > 0;
    state.triesLeft = tries;
    if (!underWay) begin(connection);
  }

  // Runs one try. A connection already in ours skips the process question and goes straight to its
  // pages.
  void begin(const std::string& connection) {
    auto attempt = std::make_unique<Attempt>();
    attempt->impl = weak_from_this();
    attempt->connection = connection;
    if (ours.count(connection)) return introspectPages(std::move(attempt));
    // The bus daemon says which process a connection is; asked of the connection itself, it could lie.
    struct Asked {
      std::unique_ptr<Attempt> attempt;
    };
    auto* holder = new Asked{std::move(attempt)};
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", connection.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Asked> holder(static_cast<Asked*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          auto impl = holder->attempt->impl.lock();
          if (impl && impl->watching() && !g_cancellable_is_cancelled(impl->cancellable)) {
            guint32 pid = 0;
            if (reply) g_variant_get(reply, "(u)", &pid);
            // Copied because the attempt that holds it may be moved away before the name is last
            // used.
            const std::string connection = holder->attempt->connection;
            if (pid > 0 && descendsFrom(static_cast<pid_t>(pid), impl->ancestor)) {
              impl->ours.insert(connection);
              impl->introspectPages(std::move(holder->attempt));
            } else if (reply) {
              // The daemon did answer, so the verdict is final for this connection and no further
              // tries are spent on it.
              impl->strangers.insert(connection);
              impl->forget(connection);
            } else {
              impl->finish(connection, false);  // gone meanwhile, or the daemon did not answer
            }
          }
          if (reply) g_variant_unref(reply);
        },
        holder);
  }

  // Collects the candidates not yet reported. A failed call leaves none, so judgeNext concludes at
  // once and the try counts as fruitless.
  void introspectPages(std::unique_ptr<Attempt> attempt) {
    call(
        std::move(attempt), kPagesPath, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr, "(s)",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          if (reply) {
            for (std::string& node : introspected(reply, false)) {
              // For connection ":1.42" and node "a1" this is
              // ":1.42:/org/a11y/webkit/accessible/a1".
              std::string plugId = attempt->connection + ":" + kPagesPath + "/" + node;
              if (!impl.reported.count(plugId)) attempt->candidates.push_back(std::move(plugId));
            }
          }
          impl.judgeNext(std::move(attempt));
        });
  }

  static std::string pathOf(const std::string& plugId, const std::string& connection) {
    // Unique names contain a colon themselves, so the cut goes by length, not by searching:
    // ":1.42" has 5 characters, and the path starts at index 6, after the joining colon.
    return plugId.substr(connection.size() + 1);
  }

  // The hub of a try: each candidate comes back here, directly when refused or through keep when
  // accepted, until the list is used up and conclude runs.
  void judgeNext(std::unique_ptr<Attempt> attempt) {
    if (attempt->next >= attempt->candidates.size()) return conclude(std::move(attempt));
    attempt->root = PageRoot{attempt->candidates[attempt->next++], {}};
    const std::string path = pathOf(attempt->root.plugId, attempt->connection);
    // Only a root no one embedded yet: its parent is the null object.
    call(
        std::move(attempt), path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kAccessible, "Parent"), "(v)",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          GVariant* parent = nullptr;
          if (reply) g_variant_get(reply, "(v)", &parent);
          const auto [name, path] = reference(parent);
          if (parent) g_variant_unref(parent);
          // A refused candidate is not remembered, so if the connection gets another try it is
          // judged afresh.
          if (!reply || path != kNullPath) return impl.judgeNext(std::move(attempt));
          impl.checkSocket(std::move(attempt));
        });
  }

  // The second condition on a candidate: its object must implement the socket interface. A failed
  // introspection counts as a refusal.
  void checkSocket(std::unique_ptr<Attempt> attempt) {
    const std::string path = pathOf(attempt->root.plugId, attempt->connection);
    call(
        std::move(attempt), path, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr, "(s)",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          bool socket = false;
          if (reply) {
            for (const std::string& interface : introspected(reply, true))
              socket = socket || interface == kSocket;
          }
          if (!socket) return impl.judgeNext(std::move(attempt));
          // The walk starts at the root itself, with the depth reset because the attempt is reused
          // for the next candidate.
          attempt->at = {attempt->connection, pathOf(attempt->root.plugId, attempt->connection)};
          attempt->depth = 0;
          impl.walkToDocument(std::move(attempt));
        });
  }

  // The root's first child, then its first, until the page's document: its name is the page's title,
  // by which the window tells several pages apart. A root whose document cannot be reached is still a
  // page's root, only unnamed.
  void walkToDocument(std::unique_ptr<Attempt> attempt) {
    // The count rises on each entry, so children are asked for at depths 0, 1 and 2. If the third
    // object down is no document either, the fourth entry keeps the root unnamed.
    if (attempt->depth++ >= kMostDepthToDocument) return keep(std::move(attempt));
    const std::string path = attempt->at.second;
    call(
        std::move(attempt), path, kAccessible, "GetChildAtIndex", g_variant_new("(i)", 0), "((so))",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          GVariant* child = reply ? g_variant_get_child_value(reply, 0) : nullptr;
          // The strings are copies, so the child can be released before they are used.
          auto at = reference(child);
          if (child) g_variant_unref(child);
          // Only objects the root's own connection serves are read.
          if (at.first != attempt->connection || at.second.empty() || at.second == kNullPath)
            return impl.keep(std::move(attempt));
          attempt->at = at;
          impl.readRole(std::move(attempt));
        });
  }

  void readRole(std::unique_ptr<Attempt> attempt) {
    const std::string path = attempt->at.second;
    call(
        std::move(attempt), path, kAccessible, "GetRole", nullptr, "(u)",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          guint32 role = 0;
          if (reply) g_variant_get(reply, "(u)", &role);
          if (!reply) return impl.keep(std::move(attempt));
          // Not the document yet: the walk goes on from this object, since at already points to
          // it.
          if (role != kRoleDocumentWeb) return impl.walkToDocument(std::move(attempt));
          impl.readName(std::move(attempt));
        });
  }

  void readName(std::unique_ptr<Attempt> attempt) {
    const std::string path = attempt->at.second;
    call(
        std::move(attempt), path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kAccessible, "Name"), "(v)",
        +[](Impl& impl, std::unique_ptr<Attempt> attempt, GVariant* reply) {
          GVariant* name = nullptr;
          // Unpacking "(v)" yields a new reference, which has to be released separately from the
          // reply.
          if (reply) g_variant_get(reply, "(v)", &name);
          if (name && g_variant_is_of_type(name, G_VARIANT_TYPE_STRING)) {
            gsize length = 0;
            const gchar* text = g_variant_get_string(name, &length);
            // A name that is too long or not valid UTF-8 leaves documentName empty; the root is
            // kept all the same.
            if (length <= kMostName && g_utf8_validate(text, static_cast<gssize>(length), nullptr))
              attempt->root.documentName.assign(text, length);
          }
          if (name) g_variant_unref(name);
          impl.keep(std::move(attempt));
        });
  }

  // Accepts the candidate, named or not. Reporting waits for conclude, so no user code runs while
  // candidates are still being judged.
  void keep(std::unique_ptr<Attempt> attempt) {
    attempt->roots.push_back(attempt->root);
    judgeNext(std::move(attempt));
  }

  void conclude(std::unique_ptr<Attempt> attempt) {
    bool any = false;
    for (const PageRoot& root : attempt->roots) {
      // The insert doubles as the check for duplicates: a root already in the set is neither
      // reported nor counted as found.
      if (!reported.insert(root.plugId).second) continue;
      any = true;
      if (found) found(root);
      // halt has emptied looking by then, so calling finish would make settled run for a stopped
      // finder.
      if (!watching()) return;  // the callback stopped the finder
    }
    finish(attempt->connection, any);
  }

  // A try ended: a connection that showed a root is done; else it is tried again a bounded number of
  // times, since a page process registers its root a while after it joined the bus.
  void finish(const std::string& connection, bool foundRoot) {
    auto it = looking.find(connection);
    // The connection left the bus while its try was running, and forget has already removed the
    // entry.
    if (it == looking.end()) return settleIfDone();
    // With tries set to 3, fruitless tries take the count to 2, 1 and 0: three tries with two
    // waits between them. The defaults of 50 and 100 ms give 49 waits, about 4.9 s plus the time
    // of the calls.
    if (foundRoot || --it->second.triesLeft <= 0) {
      looking.erase(it);
      return settleIfDone();
    }
    struct Retry {
      std::weak_ptr<Impl> impl;
      std::string connection;
    };
    it->second.retry = g_timeout_add_full(
        G_PRIORITY_DEFAULT, intervalMs,
        +[](gpointer data) -> gboolean {
          auto* retry = static_cast<Retry*>(data);
          if (auto impl = retry->impl.lock()) {
            auto it = impl->looking.find(retry->connection);
            if (it != impl->looking.end()) {
              // The source is destroyed when this function returns, so its id must not stay behind
              // for forget or halt to remove.
              it->second.retry = 0;
              impl->begin(retry->connection);
            }
          }
          return G_SOURCE_REMOVE;
        },
        new Retry{weak_from_this(), connection}, +[](gpointer data) { delete static_cast<Retry*>(data); });
  }

  // Drops a connection that is refused or gone, with its waiting timer. A call still in flight is
  // left to end by itself; its finish then finds no entry.
  void forget(const std::string& connection) {
    if (auto it = looking.find(connection); it != looking.end()) {
      if (it->second.retry != 0) g_source_remove(it->second.retry);
      looking.erase(it);
    }
    settleIfDone();
  }

  // Runs whenever nothing is pending, so settled can be called several times during one watch, for
  // instance after a later connection has been dealt with.
  void settleIfDone() {
    if (looking.empty() && settled) settled();
  }

  // Queues each connection now on the bus. If the listing fails there is nothing to queue, and
  // settled can run at once.
  void lookEverywhere() {
    struct Listing {
      std::weak_ptr<Impl> impl;
    };
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Listing> listing(static_cast<Listing*>(data));
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          auto impl = listing->impl.lock();
          if (impl && impl->watching() && !g_cancellable_is_cancelled(impl->cancellable)) {
            std::vector<std::string> names;
            if (reply) {
              GVariantIter* iter = nullptr;
              const gchar* name = nullptr;
              g_variant_get(reply, "(as)", &iter);
              // Only unique names, which start with ':', are taken: a well-known name is an alias
              // of such a connection and would have it looked at twice.
              while (g_variant_iter_loop(iter, "&s", &name))
                if (name[0] == ':') names.emplace_back(name);
              g_variant_iter_free(iter);
            }
            for (const std::string& name : names) impl->lookAt(name);
            // Needed when no name was queued, for instance because all belong to known strangers:
            // no try would then end and report it.
            impl->settleIfDone();
          }
          if (reply) g_variant_unref(reply);
        },
        new Listing{weak_from_this()});
  }

  void subscribe() {
    subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            gpointer data) {
          auto impl = static_cast<std::weak_ptr<Impl>*>(data)->lock();
          if (!impl || !impl->watching() || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)")))
            return;
          const gchar* name = nullptr;
          const gchar* was = nullptr;
          const gchar* now = nullptr;
          g_variant_get(parameters, "(&s&s&s)", &name, &was, &now);
          if (name[0] != ':') return;
          // A non-empty new owner means the connection has just joined. Otherwise it left, and
          // what was learned about it is dropped.
          if (now[0] != '\0') return impl->lookAt(name);
          impl->ours.erase(name);
          impl->strangers.erase(name);
          impl->forget(name);
        },
        new std::weak_ptr<Impl>(weak_from_this()),
        +[](gpointer data) { delete static_cast<std::weak_ptr<Impl>*>(data); });
  }

  // May be called repeatedly, as by stop and then the destructor. The cancellable is cleared
  // first, so watching is already false; neither found nor settled is called from here. Timers
  // must be removed before looking is cleared, since their ids are kept only there.
  void halt() {
    if (!watching()) return;
    g_cancellable_cancel(cancellable);
    g_clear_object(&cancellable);
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(bus, subscription);
    subscription = 0;
    for (auto& [connection, state] : looking)
      if (state.retry != 0) g_source_remove(state.retry);
    looking.clear();
  }
};

PageRootFinder::PageRootFinder(GDBusConnection* bus, pid_t ancestor) : impl_(std::make_shared<Impl>()) {
  impl_->bus = G_DBUS_CONNECTION(g_object_ref(bus));
  impl_->ancestor = ancestor;
}

PageRootFinder::~PageRootFinder() {
  // halt unsubscribes through the bus, so it has to come before the reference is dropped.
  impl_->halt();
  g_object_unref(impl_->bus);
}

// Called during a watch, it only replaces the callbacks and starts no second listing.
void PageRootFinder::watch(Found found, std::function<void()> settled) {
  impl_->found = std::move(found);
  impl_->settled = std::move(settled);
  if (impl_->watching()) return;
  impl_->cancellable = g_cancellable_new();
  // Subscribing before listing closes the gap in which a connection could join unnoticed. One that
  // shows up in both is merged by lookAt.
  impl_->subscribe();
  impl_->lookEverywhere();
}

void PageRootFinder::stop() {
  impl_->halt();
}

// Has no effect unless watching. Connections still pending get their full number of tries back,
// and settled ones are tried anew for further roots.
void PageRootFinder::look() {
  if (impl_->watching()) impl_->lookEverywhere();
}

// At least one try is kept. The count applies from the next lookAt of a connection, the interval
// from the next timer set.
void PageRootFinder::setTries(int tries, unsigned intervalMs) {
  impl_->tries = std::max(1, tries);
  impl_->intervalMs = intervalMs;
}

// Refers to the live set, which grows as roots are reported, and is valid only as long as the
// finder.
const std::set<std::string>& PageRootFinder::reported() const {
  return impl_->reported;
}

// Asks the session bus for the accessibility bus's address, then connects to it. done runs once,
// with null if a step fails or is cancelled. A connection is passed with its reference, which is
// not released here and so falls to the receiver.
void connectAccessibilityBus(GCancellable* cancellable, std::function<void(GDBusConnection* bus)> done) {
  struct Connecting {
    std::function<void(GDBusConnection*)> done;
    GCancellable* cancellable;
  };
  auto* connecting =
      new Connecting{std::move(done), cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr};
  g_bus_get(
      G_BUS_TYPE_SESSION, cancellable,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        auto* connecting = static_cast<Connecting*>(data);
        GDBusConnection* session = g_bus_get_finish(result, nullptr);
        if (!session) {
          // done lives inside connecting, so it must run before the delete.
          connecting->done(nullptr);
          g_clear_object(&connecting->cancellable);
          delete connecting;
          return;
        }
        g_dbus_connection_call(
            session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
            G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, connecting->cancellable,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
              auto* connecting = static_cast<Connecting*>(data);
              GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
              const gchar* address = nullptr;
              if (reply) g_variant_get(reply, "(&s)", &address);
              // The address is borrowed from the reply, so on both paths the reply is released
              // only after the address was last used.
              if (!address || address[0] == '\0' || std::string_view(address).size() > kMostAddress) {
                if (reply) g_variant_unref(reply);
                connecting->done(nullptr);
                g_clear_object(&connecting->cancellable);
                delete connecting;
                return;
              }
              // The message bus flag makes GDBus register with the daemon, which assigns the
              // unique name that lookAt compares to skip its own connection.
              g_dbus_connection_new_for_address(
                  address,
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, connecting->cancellable,
                  +[](GObject*, GAsyncResult* result, gpointer data) {
                    auto* connecting = static_cast<Connecting*>(data);
                    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
                    connecting->done(bus);
                    g_clear_object(&connecting->cancellable);
                    delete connecting;
                  },
                  connecting);
              g_variant_unref(reply);
            },
            connecting);
        // The call in flight holds its own reference to the session connection, so this one can go
        // already.
        g_object_unref(session);
      },
      connecting);
}

}  // namespace host
