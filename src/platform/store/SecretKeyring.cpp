#include "platform/store/SecretKeyring.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace store {
namespace {

// A keyring that does not answer within this time is taken to refuse, so a stuck desktop service costs a
// start a few seconds at most.
constexpr auto kAnswerLimit = std::chrono::seconds(5);

constexpr const char* kPathAttribute = "data-folder";
constexpr const char* kInodeAttribute = "inode";

const SecretSchema* keySchema() {
  static const SecretSchema schema = {"io.qinglan.CredentialsKey",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {kPathAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {kInodeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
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

// Cancels the calls it is given to once the answer limit has passed.
class Deadline {
 public:
  Deadline() : cancellable_(g_cancellable_new()), watcher_([this] { watch(); }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  GCancellable* cancellable() const { return cancellable_; }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (!finished_.wait_for(lock, kAnswerLimit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
  }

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
using Collection = std::unique_ptr<SecretCollection, ObjectUnref>;
using Attributes = std::unique_ptr<GHashTable, TableUnref>;
using Items = std::unique_ptr<GList, ItemsFree>;
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// What a failed call says about the keyring: none there at all, or one that does not answer as asked.
SecretKeyring::Lookup failed(GError* raw, const char* doing) {
  std::unique_ptr<GError, ErrorFree> error(raw);
  SecretKeyring::Lookup result;
  result.status = SecretKeyring::Status::kRefused;
  if (error == nullptr) {
    result.problem = std::string(doing) + " failed";
    return result;
  }
  const bool noService = (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED &&
                          error->code != G_IO_ERROR_DBUS_ERROR) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
                         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED);
  if (noService) result.status = SecretKeyring::Status::kUnreachable;
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    result.problem = std::string(doing) + ": no answer within " + std::to_string(kAnswerLimit.count()) + " s";
  } else {
    result.problem = std::string(doing) + ": " + (error->message != nullptr ? error->message : "");
  }
  return result;
}

SecretKeyring::Lookup refused(std::string problem) {
  return {SecretKeyring::Status::kRefused, {}, std::move(problem)};
}

Attributes attributesOf(const SecretKeyring::FolderIdentity& folder, bool withInode) {
  // The table only points at the texts, which outlive every call it is passed to.
  Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>(kPathAttribute),
                      const_cast<char*>(folder.path.c_str()));
  if (withInode) {
    g_hash_table_insert(attributes.get(), const_cast<char*>(kInodeAttribute),
                        const_cast<char*>(folder.inode.c_str()));
  }
  return attributes;
}

class DesktopKeyring : public SecretKeyring {
  // The Secret Service within the deadline; none, with `refusal` saying why, when no bus or service answers.
  static Service connect(Deadline& deadline, Lookup& refusal) {
    std::string problem;
    if (!sessionBusIsThere(problem)) {
      refusal = {Status::kUnreachable, {}, problem};
      return Service(nullptr);
    }
    GError* error = nullptr;
    Service service(secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &error));
    if (!service) refusal = failed(error, "connecting to the Secret Service");
    return service;
  }

 public:
  Lookup lookup(const FolderIdentity& folder) override {
    Deadline deadline;
    Lookup refusal;
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    return find(service.get(), folder, deadline);
  }

  Lookup store(const FolderIdentity& folder, std::string_view secret) override {
    Deadline deadline;
    Lookup refusal;
    Service service = connect(deadline, refusal);
    if (!service) return refusal;
    GError* error = nullptr;
    // Storing into a locked or missing collection would ask the person to unlock or make one; a store of
    // the client never shows a prompt of its own, so those are refusals.
    Collection collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.cancellable(), &error));
    if (error != nullptr) return failed(error, "finding the default keyring");
    // A keyring with nowhere to keep a secret (a service started on a machine without a login keyring)
    // is as good as none.
    if (!collection) return {Status::kUnreachable, {}, "the desktop keyring has no default collection"};
    if (secret_collection_get_locked(collection.get())) return refused("the desktop keyring is locked");

    Value value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream"));
    const std::string label = "qinglan credentials key for " + folder.path;
    auto attributes = attributesOf(folder, true);
    if (!secret_service_store_sync(service.get(), keySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   label.c_str(), value.get(), deadline.cancellable(), &error)) {
      return failed(error, "storing the key");
    }
    // Confirmed only once it reads back: the caller deletes its own copy on this word.
    Lookup stored = find(service.get(), folder, deadline);
    if (stored.status != Status::kFound || stored.secret != secret) {
      stored.secret.clear();
      if (stored.status == Status::kFound || stored.status == Status::kAbsent)
        return refused("the desktop keyring did not keep the key");
      return stored;
    }
    forgetEarlierFolders(service.get(), folder, deadline);
    return stored;
  }

 private:
  static Lookup find(SecretService* service, const FolderIdentity& folder, Deadline& deadline) {
    GError* error = nullptr;
    auto attributes = attributesOf(folder, true);
    // Without SECRET_SEARCH_UNLOCK: a locked item is found, not unlocked by a prompt.
    Items items(secret_service_search_sync(
        service, keySchema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &error));
    if (error != nullptr) return failed(error, "looking up the key");
    if (items == nullptr) return {Status::kAbsent, {}, {}};
    for (GList* at = items.get(); at != nullptr; at = at->next) {
      auto* item = static_cast<SecretItem*>(at->data);
      if (secret_item_get_locked(item)) continue;
      Value value(secret_item_get_secret(item));
      if (!value) continue;
      gsize length = 0;
      const gchar* bytes = secret_value_get(value.get(), &length);
      return {Status::kFound, std::string(bytes, length), {}};
    }
    return refused("the desktop keyring is locked");
  }

  // Keys kept for a folder of the same path that is gone (the folder now there has another inode) open
  // nothing any more.
  static void forgetEarlierFolders(SecretService* service, const FolderIdentity& folder, Deadline& deadline) {
    GError* error = nullptr;
    auto attributes = attributesOf(folder, false);
    Items items(secret_service_search_sync(service, keySchema(), attributes.get(), SECRET_SEARCH_ALL,
                                           deadline.cancellable(), &error));
    if (error != nullptr) {
      g_error_free(error);
      return;
    }
    for (GList* at = items.get(); at != nullptr; at = at->next) {
      auto* item = static_cast<SecretItem*>(at->data);
      Attributes found(secret_item_get_attributes(item));
      const auto* inode = static_cast<const char*>(g_hash_table_lookup(found.get(), kInodeAttribute));
      if (secret_item_get_locked(item) || (inode != nullptr && folder.inode == inode)) continue;
      if (!secret_item_delete_sync(item, deadline.cancellable(), &error)) {
        g_clear_error(&error);
      }
    }
  }
};

}  // namespace

std::shared_ptr<SecretKeyring> SecretKeyring::desktop() {
  return std::make_shared<DesktopKeyring>();
}

}  // namespace store
