#include "platform/store/SecretKeyring.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace store {
namespace {

constexpr const char* kIdAttribute = "folder-id";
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
// (autolaunch) for a process that has none, which a headless run never wants.
bool sessionBusIsThere(std::string& problem) {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
    return true;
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
    result.problem = std::string(doing) + " failed";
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
  return {status, {}, std::move(problem), false};
}

// The attributes of the folder's key: its id, device and inode; or the first format's path and inode.
Attributes attributesOf(const SecretKeyring::FolderIdentity& folder, bool oldIdentity, bool withId = true) {
  // The table only points at the texts, which outlive every call it is passed to.
  Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
  auto put = [&](const char* name, const std::string& value) {
    g_hash_table_insert(attributes.get(), const_cast<char*>(name), const_cast<char*>(value.c_str()));
  };
  if (oldIdentity) {
    put(kPathAttribute, folder.path);
  } else {
    if (withId) put(kIdAttribute, folder.id);
    put(kDeviceAttribute, folder.device);
  }
  put(kInodeAttribute, folder.inode);
  return attributes;
}

std::string objectPathOf(gpointer proxy) {
  const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(proxy));
  return path != nullptr ? path : "";
}

// What the service's collections are, as far as the key is concerned.
struct Collections {
  std::string defaultPath;
  std::string sessionPath;
  bool lastingOneLocked = false;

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
    CallDeadline deadline(until);
    Lookup refusal;
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    Collections collections;
    if (!readCollections(service.get(), deadline, collections, refusal)) return refusal;
    Lookup found = find(service.get(), folder, collections, deadline);
    if (found.status != Status::absent) return found;
    if (collections.lastingOneLocked) return plain(Status::locked, "the desktop keyring is locked");
    if (collections.defaultEndsWithSession())
      return plain(Status::endsWithSession, "the desktop keyring's default collection ends with the session");
    return found;
  }

  Lookup store(const FolderIdentity& folder, std::string_view secret,
               SecretKeyring::Deadline until) override {
    CallDeadline deadline(until);
    Lookup refusal;
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    Collections collections;
    if (!readCollections(service.get(), deadline, collections, refusal)) return refusal;
    if (collections.defaultEndsWithSession())
      return plain(Status::endsWithSession, "the desktop keyring's default collection ends with the session");
    // Storing into a locked collection would ask the person to unlock it; a store of the client never
    // shows a prompt of its own.
    if (defaultIsLocked(service.get(), collections))
      return plain(Status::locked, "the desktop keyring is locked");

    GError* error = nullptr;
    Value value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream"));
    const std::string label = "qinglan credentials key for " + folder.path;
    auto attributes = attributesOf(folder, false);
    if (!secret_service_store_sync(service.get(), keySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   label.c_str(), value.get(), deadline.cancellable(), &error)) {
      return failed(error, "storing the key");
    }
    // Confirmed only once it reads back: the caller deletes its own copy on this word.
    FolderIdentity current = folder;
    current.path.clear();
    Lookup stored = find(service.get(), current, collections, deadline);
    if (stored.status != Status::found || stored.secret != secret) {
      stored.secret.clear();
      if (stored.status == Status::found || stored.status == Status::absent)
        return plain(Status::refused, "the desktop keyring did not keep the key");
      return stored;
    }
    forgetEarlierKeys(service.get(), folder, deadline);
    return stored;
  }

 private:
  // The Secret Service within the deadline; none, with `refusal` saying why, when no bus or service answers.
  static Service connect(CallDeadline& deadline, Lookup& refusal) {
    std::string problem;
    if (!sessionBusIsThere(problem)) {
      refusal = plain(Status::unreachable, problem);
      return Service(nullptr);
    }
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
      std::string& into = alias == std::string_view(SECRET_COLLECTION_DEFAULT) ? collections.defaultPath
                                                                               : collections.sessionPath;
      into = collection ? objectPathOf(collection.get()) : "";
    }
    Items all(secret_service_get_collections(service));
    for (GList* at = all.get(); at != nullptr; at = at->next) {
      auto* collection = static_cast<SecretCollection*>(at->data);
      if (secret_collection_get_locked(collection) && !collections.endsWithSession(objectPathOf(collection)))
        collections.lastingOneLocked = true;
    }
    return true;
  }

  static bool defaultIsLocked(SecretService* service, const Collections& collections) {
    Items all(secret_service_get_collections(service));
    for (GList* at = all.get(); at != nullptr; at = at->next) {
      auto* collection = static_cast<SecretCollection*>(at->data);
      if (objectPathOf(collection) == collections.defaultPath)
        return secret_collection_get_locked(collection);
    }
    return false;
  }

  // The folder's key in a collection that lasts; the first format's identity is asked only for a folder
  // whose file records no id yet.
  static Lookup find(SecretService* service, const FolderIdentity& folder, const Collections& collections,
                     CallDeadline& deadline) {
    std::vector<bool> identities;
    if (!folder.id.empty()) identities.push_back(false);
    if (folder.id.empty() && !folder.path.empty()) identities.push_back(true);
    for (bool oldIdentity : identities) {
      GError* error = nullptr;
      auto attributes = attributesOf(folder, oldIdentity);
      // Without SECRET_SEARCH_UNLOCK: a locked item is passed over, never unlocked by a prompt.
      Items items(secret_service_search_sync(
          service, keySchema(), attributes.get(),
          static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
          deadline.cancellable(), &error));
      if (error != nullptr) return failed(error, "looking up the key");
      for (GList* at = items.get(); at != nullptr; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (secret_item_get_locked(item) || !collections.holdsLastingly(objectPathOf(item))) continue;
        Value value(secret_item_get_secret(item));
        if (!value) continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return {Status::found, std::string(bytes, length), {}, oldIdentity};
      }
    }
    return plain(Status::absent);
  }

  // Keys kept earlier for this very folder (the same device and inode under another id, or under the first
  // format's identity) open nothing any more.
  static void forgetEarlierKeys(SecretService* service, const FolderIdentity& folder,
                                CallDeadline& deadline) {
    for (bool oldIdentity : {false, true}) {
      if (oldIdentity && folder.path.empty()) continue;
      GError* error = nullptr;
      auto attributes = attributesOf(folder, oldIdentity, false);
      Items items(secret_service_search_sync(service, keySchema(), attributes.get(), SECRET_SEARCH_ALL,
                                             deadline.cancellable(), &error));
      if (error != nullptr) {
        g_error_free(error);
        continue;
      }
      for (GList* at = items.get(); at != nullptr; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        Attributes found(secret_item_get_attributes(item));
        const auto* id = static_cast<const char*>(g_hash_table_lookup(found.get(), kIdAttribute));
        if (secret_item_get_locked(item) || (!oldIdentity && id != nullptr && folder.id == id)) continue;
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
