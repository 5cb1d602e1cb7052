#include "platform/store/SecretKeyring.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace store {
namespace {

constexpr const char* kIdAttribute = "folder-id";
constexpr const char* kFileSystemAttribute = "file-system";
constexpr const char* kDeviceAttribute = "device";
constexpr const char* kInodeAttribute = "inode";
// The first format's keys were kept under the folder's path and inode.
constexpr const char* kPathAttribute = "data-folder";

// GNOME Keyring's collection kept in memory only: what it holds is gone with the session.
constexpr std::string_view kSessionCollectionPath = "/org/freedesktop/secrets/collection/session";

const SecretSchema* keySchema() {
  static const SecretSchema schema = {"io.qinglan.CredentialsKey",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {kIdAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kFileSystemAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kDeviceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kInodeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kPathAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Whether a session bus can be had without starting one. GLib would otherwise start a bus of its own
// (autolaunch) for a process that has none, which a headless run never wants. An address GLib cannot use
// (the program's own "disabled:" where no bus can be found) is no bus either: asked through GIO it takes a
// connection attempt and its worker thread to say so.
bool sessionBusIsThere(std::string& problem) {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    if (g_dbus_is_supported_address(address, nullptr)) return true;
    problem = "the session bus address names no transport GLib can use";
    return false;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) return true;
  }
  problem = "no session bus";
  return false;
}

// Cancels the calls it is given to once the start's time for the keyring has passed.
class CallDeadline {
 public:
  explicit CallDeadline(SecretKeyring::Deadline until)
      : until_(until), cancellable_(g_cancellable_new()), watcher_([this] { watch(); }) {}
  ~CallDeadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;
  GCancellable* cancellable() const { return cancellable_; }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (!finished_.wait_until(lock, until_, [this] { return done_; })) g_cancellable_cancel(cancellable_);
  }

  SecretKeyring::Deadline until_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  GCancellable* cancellable_;
  std::thread watcher_;
};

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct ObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
struct TableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ItemsFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
struct ValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;
using Attributes = std::unique_ptr<GHashTable, TableUnref>;
using Items = std::unique_ptr<GList, ItemsFree>;
using Value = std::unique_ptr<SecretValue, ValueUnref>;
using Collection = std::unique_ptr<SecretCollection, ObjectUnref>;
using Status = SecretKeyring::Status;
using Lookup = SecretKeyring::Lookup;

// What a failed call says about the keyring: none that answers, or one that does not answer as asked.
Lookup failed(GError* raw, const char* doing) {
  std::unique_ptr<GError, ErrorFree> error(raw);
  Lookup result;
  result.status = Status::refused;
  if (error == nullptr) {
    // libsecret fails without an error where no service stands behind the name it asked (it says so in
    // a CRITICAL of its own): no keyring, never one that refused.
    result.status = Status::unreachable;
    result.problem = std::string(doing) + " failed without an answer";
    return result;
  }
  const bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  const bool noService = cancelled || (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_DBUS_ERROR) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED);
  if (noService) result.status = Status::unreachable;
  if (cancelled) {
    result.problem = std::string(doing) + ": no answer within the start's time for the keyring";
  } else {
    result.problem = std::string(doing) + ": " + (error->message != nullptr ? error->message : "");
  }
  return result;
}

Lookup plain(Status status, std::string problem = {}) {
  return {status, {}, std::move(problem), false, false};
}

constexpr const char* kServiceName = "org.freedesktop.secrets";

// Whether anything on the session bus owns the Secret Service's name or can be started for it. A desktop
// without a keyring daemon (Xfce, LXQt, a bare window manager) has a bus but no such service, and libsecret
// asked there fails some calls without an error, printing a CRITICAL for each: it is never asked then.
bool secretServiceIsOnTheBus(GCancellable* cancellable, Lookup& refusal) {
  GError* error = nullptr;
  std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error));
  if (!bus) {
    refusal = failed(error, "connecting to the session bus");
    refusal.status = Status::unreachable;
    return false;
  }
  auto ask = [&](const char* method, GVariant* arguments, const char* answer) {
    return std::unique_ptr<GVariant, VariantUnref>(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
        G_VARIANT_TYPE(answer), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error));
  };
  auto owned = ask("NameHasOwner", g_variant_new("(s)", kServiceName), "(b)");
  if (!owned) {
    refusal = failed(error, "asking the session bus for the Secret Service");
    refusal.status = Status::unreachable;
    return false;
  }
  gboolean hasOwner = FALSE;
  g_variant_get(owned.get(), "(b)", &hasOwner);
  if (hasOwner) return true;
  auto startable = ask("ListActivatableNames", nullptr, "(as)");
  if (!startable) {
    refusal = failed(error, "asking the session bus for the Secret Service");
    refusal.status = Status::unreachable;
    return false;
  }
  GVariantIter* names = nullptr;
  g_variant_get(startable.get(), "(as)", &names);
  bool found = false;
  const gchar* name = nullptr;
  while (!found && g_variant_iter_next(names, "&s", &name)) found = std::string_view(name) == kServiceName;
  g_variant_iter_free(names);
  if (!found) {
    refusal =
        plain(Status::unreachable,
              "no Secret Service on the session bus: nothing owns or can start org.freedesktop.secrets");
  }
  return found;
}

// What a failed read of a found item's secret says: the keyring holds something for the folder, so this is
// never a keyring without the key. No answer in time (or none at all any more) is slow; any other error is
// the service's refusal (a person who was asked and said no, an AccessDenied, a locked item).
Lookup failedRead(GError* raw) {
  Lookup result = failed(raw, "reading the key");
  result.status = result.status == Status::unreachable ? Status::slow : Status::refused;
  return result;
}

// Which attributes of the folder's identity a search or a store names.
enum class Naming {
  // What a key is kept under: the id, the file system, the device (recorded only) and the inode.
  stored,
  // What finds the folder's key: the id and the inode; the file system is compared item by item, since
  // the form kept before it was recorded has none.
  lookedUp,
  // The first format's: the path and inode.
  firstFormat,
};

// The folder's attributes as `naming` says.
Attributes attributesOf(const SecretKeyring::FolderIdentity& folder, Naming naming) {
  // The table only points at the texts, which outlive every call it is passed to.
  Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
  auto put = [&](const char* name, const std::string& value) {
    g_hash_table_insert(attributes.get(), const_cast<char*>(name), const_cast<char*>(value.c_str()));
  };
  switch (naming) {
    case Naming::stored:
      put(kIdAttribute, folder.id);
      put(kFileSystemAttribute, folder.fileSystem);
      put(kDeviceAttribute, folder.device);
      break;
    case Naming::lookedUp:
      put(kIdAttribute, folder.id);
      break;
    case Naming::firstFormat:
      put(kPathAttribute, folder.path);
      break;
  }
  put(kInodeAttribute, folder.inode);
  return attributes;
}

// An attribute of a found item; null when it has none.
std::string attributeOf(SecretItem* item, const char* name, bool& present) {
  Attributes found(secret_item_get_attributes(item));
  const auto* value = static_cast<const char*>(g_hash_table_lookup(found.get(), name));
  present = value != nullptr;
  return value != nullptr ? value : "";
}

std::string objectPathOf(gpointer proxy) {
  const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(proxy));
  return path != nullptr ? path : "";
}

// What the service's collections are, as far as the key is concerned.
struct Collections {
  std::string defaultPath;
  std::string sessionPath;
  // Only the collection a new key would go to counts: another keyring, locked beside an unlocked
  // default, holds nothing of the folder's that a search would not have found.
  bool defaultLocked = false;

  bool endsWithSession(std::string_view path) const {
    return path == kSessionCollectionPath || (!sessionPath.empty() && path == sessionPath);
  }
  bool holdsLastingly(std::string_view itemPath) const {
    const auto slash = itemPath.rfind('/');
    return slash != std::string_view::npos && !endsWithSession(itemPath.substr(0, slash));
  }
  bool defaultEndsWithSession() const {
    return defaultPath.empty() || defaultPath == "/" || endsWithSession(defaultPath);
  }
};

class DesktopKeyring : public SecretKeyring {
 public:
  Lookup lookup(const FolderIdentity& folder, SecretKeyring::Deadline until) override {
    Lookup refusal;
    if (!busIsThere(refusal)) return refusal;
    CallDeadline deadline(until);
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    Collections collections;
    if (!readCollections(service.get(), deadline, collections, refusal)) return refusal;
    Lookup found = find(service.get(), folder, collections, deadline);
    if (found.status != Status::absent) return found;
    if (collections.defaultLocked) return plain(Status::locked, "the desktop keyring is locked");
    if (collections.defaultEndsWithSession())
      return plain(Status::endsWithSession, "the desktop keyring's default collection ends with the session");
    return found;
  }

  Lookup store(const FolderIdentity& folder, std::string_view secret, SecretKeyring::Deadline until,
               Earlier earlier) override {
    Lookup refusal;
    if (!busIsThere(refusal)) return refusal;
    CallDeadline deadline(until);
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    Collections collections;
    if (!readCollections(service.get(), deadline, collections, refusal)) return refusal;
    if (collections.defaultEndsWithSession())
      return plain(Status::endsWithSession, "the desktop keyring's default collection ends with the session");
    // Storing into a locked collection would ask the person to unlock it; a store of the client never
    // shows a prompt of its own.
    if (collections.defaultLocked) return plain(Status::locked, "the desktop keyring is locked");

    GError* error = nullptr;
    Value value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream"));
    const std::string label = "qinglan credentials key for " + folder.path;
    auto attributes = attributesOf(folder, Naming::stored);
    if (!secret_service_store_sync(service.get(), keySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   label.c_str(), value.get(), deadline.cancellable(), &error)) {
      return failed(error, "storing the key");
    }
    // Confirmed only once it reads back: the caller deletes its own copy on this word.
    FolderIdentity current = folder;
    current.path.clear();
    Lookup stored = find(service.get(), current, collections, deadline);
    if (stored.status != Status::found || stored.secret != secret || stored.olderForm) {
      stored.secret.clear();
      if (stored.status == Status::found || stored.status == Status::absent)
        return plain(Status::refused, "the desktop keyring did not keep the key");
      return stored;
    }
    if (earlier == Earlier::olderFormOfThisKey) forgetOlderForms(service.get(), folder, secret, deadline);
    return stored;
  }

 private:
  // Asked before the deadline's watcher thread is made: a run with no bus makes none.
  static bool busIsThere(Lookup& refusal) {
    std::string problem;
    if (sessionBusIsThere(problem)) return true;
    refusal = plain(Status::unreachable, problem);
    return false;
  }

  // The Secret Service within the deadline; none, with `refusal` saying why, when no service answers.
  static Service connect(CallDeadline& deadline, Lookup& refusal) {
    if (!secretServiceIsOnTheBus(deadline.cancellable(), refusal)) return nullptr;
    GError* error = nullptr;
    Service service(secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &error));
    if (!service) refusal = failed(error, "connecting to the Secret Service");
    return service;
  }

  static bool readCollections(SecretService* service, CallDeadline& deadline, Collections& collections,
                              Lookup& refusal) {
    GError* error = nullptr;
    if (!secret_service_load_collections_sync(service, deadline.cancellable(), &error)) {
      refusal = failed(error, "listing the keyring's collections");
      return false;
    }
    for (const char* alias : {SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_SESSION}) {
      Collection collection(secret_collection_for_alias_sync(service, alias, SECRET_COLLECTION_NONE,
                                                             deadline.cancellable(), &error));
      if (error != nullptr) {
        refusal = failed(error, "reading the keyring's collections");
        return false;
      }
      const bool isDefault = alias == std::string_view(SECRET_COLLECTION_DEFAULT);
      std::string& into = isDefault ? collections.defaultPath : collections.sessionPath;
      into = collection ? objectPathOf(collection.get()) : "";
      if (isDefault && collection) collections.defaultLocked = secret_collection_get_locked(collection.get());
    }
    return true;
  }

  // The folder's key in a collection that lasts; the first format's identity is asked only for a folder
  // whose file records no id yet. Items are found without their secrets; each one's secret is then read
  // with the start's cancellable, so a refused or late read is told, and the start's budget holds.
  static Lookup find(SecretService* service, const FolderIdentity& folder, const Collections& collections,
                     CallDeadline& deadline) {
    std::vector<Naming> namings;
    if (!folder.id.empty()) namings.push_back(Naming::lookedUp);
    if (folder.id.empty() && !folder.path.empty()) namings.push_back(Naming::firstFormat);
    bool sawLocked = false;
    std::optional<Lookup> unread;
    for (Naming naming : namings) {
      GError* error = nullptr;
      auto attributes = attributesOf(folder, naming);
      // Without SECRET_SEARCH_UNLOCK: a locked item is passed over, never unlocked by a prompt.
      Items items(secret_service_search_sync(service, keySchema(), attributes.get(), SECRET_SEARCH_ALL,
                                             deadline.cancellable(), &error));
      if (error != nullptr) return failed(error, "looking up the key");
      // The folder's id and inode find its key; the file system only orders what they find: the current
      // form first, then the one kept before the file system was recorded, then one kept under another
      // file system id. XFS, exFAT and f2fs give the device number as their id, so the same disk under
      // another device number reads as another file system there.
      std::vector<std::pair<SecretItem*, int>> candidates;
      for (GList* at = items.get(); at != nullptr; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (!collections.holdsLastingly(objectPathOf(item))) continue;
        bool hasFileSystem = false;
        const std::string fileSystem = attributeOf(item, kFileSystemAttribute, hasFileSystem);
        const int rank = !hasFileSystem ? 1 : fileSystem == folder.fileSystem ? 0 : 2;
        candidates.emplace_back(item, naming == Naming::lookedUp ? rank : 0);
      }
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
      for (const auto& [item, rank] : candidates) {
        if (secret_item_get_locked(item)) {
          sawLocked = true;
          continue;
        }
        if (!secret_item_load_secret_sync(item, deadline.cancellable(), &error)) {
          unread = failedRead(error);
          continue;
        }
        Value value(secret_item_get_secret(item));
        if (!value) {
          unread = plain(Status::refused, "reading the key: the keyring gave no secret");
          continue;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return {Status::found,
                std::string(bytes, length),
                {},
                naming == Naming::firstFormat,
                naming == Naming::lookedUp && rank != 0};
      }
    }
    if (unread) return *unread;
    if (sawLocked) return plain(Status::locked, "the desktop keyring is locked");
    return plain(Status::absent);
  }

  // The same key kept before in an older form goes: in the form without the file system (the same id), or
  // under the first format's path; only an item whose secret is the one just kept.
  static void forgetOlderForms(SecretService* service, const FolderIdentity& folder, std::string_view secret,
                               CallDeadline& deadline) {
    std::vector<Naming> namings{Naming::lookedUp};
    if (!folder.path.empty()) namings.push_back(Naming::firstFormat);
    for (Naming naming : namings) {
      GError* error = nullptr;
      auto attributes = attributesOf(folder, naming);
      Items items(secret_service_search_sync(service, keySchema(), attributes.get(), SECRET_SEARCH_ALL,
                                             deadline.cancellable(), &error));
      if (error != nullptr) {
        g_error_free(error);
        continue;
      }
      for (GList* at = items.get(); at != nullptr; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        bool hasId = false;
        bool hasFileSystem = false;
        const std::string id = attributeOf(item, kIdAttribute, hasId);
        const std::string fileSystem = attributeOf(item, kFileSystemAttribute, hasFileSystem);
        const bool older =
            naming == Naming::firstFormat
                ? !hasId
                : hasId && id == folder.id && (!hasFileSystem || fileSystem != folder.fileSystem);
        if (!older || secret_item_get_locked(item)) continue;
        if (!secret_item_load_secret_sync(item, deadline.cancellable(), &error)) {
          g_clear_error(&error);
          continue;
        }
        Value value(secret_item_get_secret(item));
        gsize length = 0;
        const gchar* bytes = value ? secret_value_get(value.get(), &length) : nullptr;
        if (bytes == nullptr || std::string_view(bytes, length) != secret) continue;
        if (!secret_item_delete_sync(item, deadline.cancellable(), &error)) g_clear_error(&error);
      }
    }
  }
};

}  // namespace

std::shared_ptr<SecretKeyring> SecretKeyring::desktop() {
  return std::make_shared<DesktopKeyring>();
}

}  // namespace store
