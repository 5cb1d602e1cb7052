#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/value.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

// A writer in another process holds the file at most this long before a call gives up.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

enum class Kind { kText, kBool, kDouble, kInteger };

const char* typeName(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "text";
    case Kind::kBool:
      return "bool";
    case Kind::kDouble:
      return "double";
    case Kind::kInteger:
      return "integer";
  }
  return "";
}

std::optional<Kind> kindNamed(std::string_view name) {
  for (Kind k : {Kind::kText, Kind::kBool, Kind::kDouble, Kind::kInteger}) {
    if (name == typeName(k)) return k;
  }
  return std::nullopt;
}

struct Stored {
  Kind kind = Kind::kText;
  std::string text;
  double number = 0;
  std::int64_t integer = 0;  // bools are 0 or 1
};

// --- Conversions, as the platform's defaults do them. Numbers and texts convert with the same readers
// as values from the server, so a text read here as a number means what it means everywhere else. ---

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

std::string asText(const Stored& v) {
  switch (v.kind) {
    case Kind::kText:
      return v.text;
    case Kind::kBool:
    case Kind::kInteger:
      return std::to_string(v.integer);
    case Kind::kDouble:
      return base::textOf(Json(v.number));
  }
  return {};
}

bool asBool(const Stored& v) {
  switch (v.kind) {
    case Kind::kText:
      // The defaults' own rule, not a text's boolValue: "YES" and "true" in any case, else the whole
      // number it starts with ("Yellow" is false here).
      if (equalsIgnoringCase(v.text, "yes") || equalsIgnoringCase(v.text, "true")) return true;
      return base::integerValue(Json(v.text)) != 0;
    case Kind::kBool:
    case Kind::kInteger:
      return v.integer != 0;
    case Kind::kDouble:
      return !std::isnan(v.number) && v.number != 0;
  }
  return false;
}

double asDouble(const Stored& v) {
  switch (v.kind) {
    case Kind::kText:
      return base::doubleValue(Json(v.text));
    case Kind::kBool:
    case Kind::kInteger:
      return static_cast<double>(v.integer);
    case Kind::kDouble:
      return v.number;
  }
  return 0;
}

std::int64_t asInteger(const Stored& v) {
  switch (v.kind) {
    case Kind::kText:
      return base::integerValue(Json(v.text));
    case Kind::kBool:
    case Kind::kInteger:
      return v.integer;
    case Kind::kDouble:
      return base::integerValue(Json(v.number));
  }
  return 0;
}

// --- SQLite plumbing. ---

struct DatabaseClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, DatabaseClose>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// Leaves a reused statement clean (reset, no bound text kept alive) however a call ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

int bindText(sqlite3_stmt* s, int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would store as NULL instead of "".
  return sqlite3_bind_text64(s, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* s, int column) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

struct Connection {
  Database db;
  Statement upsert;
  Statement select;
  Statement erase;
  Statement listKeys;
};

struct ConnectResult {
  std::optional<Connection> connection;
  // False when the trouble is passing (another process holds the file, memory ran out): the file is
  // then left where it is.
  bool fileAtFault = true;
  std::string reason;
};

ConnectResult failure(int rc, sqlite3* db) {
  ConnectResult r;
  r.reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int primary = rc & 0xff;
  r.fileAtFault = !(primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
                    primary == SQLITE_INTERRUPT);
  return r;
}

int prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc;
}

ConnectResult connect(const std::string& file) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(
      file.c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) return failure(rc, db.get());
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  // Opening is lazy: the first read is what finds a file that is not a database or is damaged.
  {
    Statement check;
    rc = prepare(db.get(), "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return failure(rc, db.get());
    std::string verdict;
    int rows = 0;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
      if (rows++ == 0) verdict = columnText(check.get(), 0);
    }
    if (rc != SQLITE_DONE) return failure(rc, db.get());
    if (rows != 1 || verdict != "ok") return {std::nullopt, true, "integrity check failed: " + verdict};
  }
  // A file we may read but not write would lose every value set from now on.
  if (sqlite3_db_readonly(db.get(), "main") == 1) return {std::nullopt, true, "the file is read-only"};

  rc = sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc, db.get());

  // A table of another shape under the same name fails here, and counts as a damaged file.
  Connection c;
  if ((rc = prepare(db.get(), "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)",
                    c.upsert)) != SQLITE_OK ||
      (rc = prepare(db.get(), "SELECT type, value FROM settings WHERE key = ?1", c.select)) != SQLITE_OK ||
      (rc = prepare(db.get(), "DELETE FROM settings WHERE key = ?1", c.erase)) != SQLITE_OK ||
      (rc = prepare(db.get(), "SELECT key FROM settings ORDER BY key", c.listKeys)) != SQLITE_OK) {
    return failure(rc, db.get());
  }
  c.db = std::move(db);
  return {std::move(c), false, {}};
}

// The database file is made owner-only before SQLite sees it; SQLite gives its journal the same mode.
void precreatePrivately(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

std::optional<std::filesystem::path> moveAsideWithCompanions(const std::filesystem::path& file) {
  auto moved = moveAside(file);
  if (!moved) return std::nullopt;
  for (const char* suffix : SettingsStore::kCompanionSuffixes) {
    std::string from = file.string() + suffix;
    struct stat st;
    // Left behind, the fresh store would take them up or delete them.
    if (::lstat(from.c_str(), &st) == 0) ::rename(from.c_str(), (moved->string() + suffix).c_str());
  }
  return moved;
}

std::vector<std::filesystem::path> storeAndCompanions(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> all{file};
  for (const char* suffix : SettingsStore::kCompanionSuffixes) all.emplace_back(file.string() + suffix);
  return all;
}

std::mutex& standardMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<SettingsStore>& standardSlot() {
  static std::shared_ptr<SettingsStore> store;
  return store;
}

}  // namespace

struct SettingsStore::Impl {
  std::filesystem::path file;
  mutable std::mutex mutex;
  std::optional<Connection> connection;

  // Values read or written through this connection, so a value every request reads (the token's expiry)
  // costs no query. nullopt marks a key known to be absent. They hold while the file's change counter is
  // the one they were seen at: any other connection's commit (another store object, another process)
  // moves it, and the whole cache is dropped. A store in memory has no other writer.
  mutable std::map<std::string, std::optional<Stored>, std::less<>> cache;
  mutable std::optional<std::uint32_t> cacheCounter;
  static constexpr std::size_t kCacheLimit = 256;

  bool inMemory() const { return file.empty(); }

  // The counter SQLite bumps by one on every commit to a file in rollback-journal mode (the mode this
  // store uses), read through SQLite's own handle so no second descriptor can drop its locks. nullopt when
  // it cannot be read or the file is in WAL mode, where commits leave it alone: nothing is cached then.
  std::optional<std::uint32_t> changeCounter() const {
    if (inMemory()) return 0;
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(connection->db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
        handle == nullptr || handle->pMethods == nullptr) {
      return std::nullopt;
    }
    unsigned char header[28];
    if (handle->pMethods->xRead(handle, header, sizeof header, 0) != SQLITE_OK) return std::nullopt;
    // The read and write format versions: 1 for a rollback journal, 2 for WAL.
    if (header[18] != 1 || header[19] != 1) return std::nullopt;
    return std::uint32_t{header[24]} << 24 | std::uint32_t{header[25]} << 16 |
           std::uint32_t{header[26]} << 8 | std::uint32_t{header[27]};
  }

  // Drops what another connection may have changed since the cache was filled; true when the cache may
  // be used now.
  bool refreshCache() const {
    const auto counter = changeCounter();
    if (!counter || counter != cacheCounter) cache.clear();
    cacheCounter = counter;
    return counter.has_value();
  }

  void remember(std::string_view key, std::optional<Stored> value) const {
    if (cache.size() >= kCacheLimit) cache.clear();
    cache.insert_or_assign(std::string(key), std::move(value));
  }

  // After a commit of ours: the cache stays only if ours was the one commit since it was filled.
  // `before` is the counter read just before the commit.
  void afterOwnCommit(std::optional<std::uint32_t> before, std::string_view key) {
    const auto after = changeCounter();
    const bool onlyOurs = inMemory() || (before && after && *after == *before + 1 && cacheCounter == before);
    if (!onlyOurs) cache.clear();
    cacheCounter = after;
    if (!after) return;
    // What the file now holds, read back rather than assumed: SQLite keeps some values its own way.
    if (auto stored = select(key)) {
      remember(key, std::move(*stored));
    } else if (auto stale = cache.find(key); stale != cache.end()) {
      cache.erase(stale);
    }
  }

  void forgetCache() {
    cache.clear();
    cacheCounter.reset();
  }

  // Runs one writing statement on `key` (bound first; `bindRest` binds the others) and keeps the cache
  // true to what it did. `what` names the change in the warning when it fails.
  bool change(sqlite3_stmt* statement, std::string_view key,
              const std::function<int(sqlite3_stmt*)>& bindRest, const char* what) {
    std::lock_guard lock(mutex);
    if (!connection) return false;
    sqlite3* db = connection->db.get();
    // A write transaction from the counter's read to the commit: no other writer can commit in between,
    // so the counter tells exactly whether ours was the only commit since the cache was filled, and
    // what is written is never a value read before another writer changed it.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::optional<std::uint32_t> before;
    bool changed = false;
    if (rc == SQLITE_OK) {
      before = changeCounter();
      StatementUse use(statement);
      rc = bindText(use.get(), 1, key);
      if (rc == SQLITE_OK) rc = bindRest(use.get());
      if (rc == SQLITE_OK) rc = sqlite3_step(use.get());
      if (rc == SQLITE_DONE) {
        changed = sqlite3_changes(db) != 0;
        // The commit syncs the file before it returns.
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = SQLITE_DONE;
      }
    }
    if (rc != SQLITE_DONE) {
      forgetCache();
      const std::string why = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      base::logWarning(std::string("settings: could not ") + what + " \"" + std::string(key) + "\": " + why);
      return false;
    }
    // Removing an absent key commits nothing, so the counter rightly stays where it was.
    if (!changed) {
      if (refreshCache()) remember(key, std::nullopt);
      return true;
    }
    afterOwnCommit(before, key);
    return true;
  }

  bool write(std::string_view key, Kind kind, const std::function<int(sqlite3_stmt*)>& bindValue) {
    if (!connection) return false;
    return change(
        connection->upsert.get(), key,
        [&](sqlite3_stmt* s) {
          int rc = bindText(s, 2, typeName(kind));
          return rc == SQLITE_OK ? bindValue(s) : rc;
        },
        "store the value of");
  }

  bool erase(std::string_view key) {
    if (!connection) return false;
    return change(
        connection->erase.get(), key, [](sqlite3_stmt*) { return SQLITE_OK; }, "remove");
  }

  std::optional<Stored> read(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!connection) return std::nullopt;
    const bool cached = refreshCache();
    if (cached) {
      if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
    }
    auto stored = select(key);
    if (!stored) return std::nullopt;
    if (cached) remember(key, *stored);
    return *stored;
  }

  // The stored value of `key` (nullopt inside when absent); nullopt when it could not be read.
  std::optional<std::optional<Stored>> select(std::string_view key) const {
    StatementUse use(connection->select.get());
    int rc = bindText(use.get(), 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) return std::optional<Stored>();
    if (rc != SQLITE_ROW) {
      base::logWarning("settings: could not read \"" + std::string(key) +
                       "\": " + sqlite3_errmsg(connection->db.get()));
      return std::nullopt;
    }
    auto kind = kindNamed(columnText(use.get(), 0));
    if (!kind) return std::optional<Stored>();
    Stored v;
    v.kind = *kind;
    switch (v.kind) {
      case Kind::kText:
        v.text = columnText(use.get(), 1);
        break;
      case Kind::kBool:
        v.integer = sqlite3_column_int64(use.get(), 1) != 0 ? 1 : 0;
        break;
      case Kind::kInteger:
        v.integer = sqlite3_column_int64(use.get(), 1);
        break;
      case Kind::kDouble:
        v.number = sqlite3_column_double(use.get(), 1);
        break;
    }
    return std::optional<Stored>(std::move(v));
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::shared_ptr<SettingsStore> SettingsStore::openInMemory() {
  auto impl = std::make_unique<Impl>();
  auto result = connect(":memory:");
  if (result.connection) {
    impl->connection = std::move(result.connection);
  } else {
    base::logWarning("settings: an in-memory store could not be made (" + result.reason +
                     "); no value will be kept");
  }
  return std::shared_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::shared_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / kFileName;
  auto inMemory = [](const std::string& why) {
    base::logWarning("settings: " + why + "; values are kept in memory for this run");
    return openInMemory();
  };

  if (!ensurePrivateDirectory(dataDir)) {
    return inMemory("the folder " + dataDir.string() + " could not be made");
  }
  if (struct stat st; ::lstat(file.c_str(), &st) != 0 && errno == EACCES) {
    return inMemory("the folder " + dataDir.string() + " cannot be entered (permission denied)");
  }
  // Another user's store would hand them the account; it is neither read, written nor narrowed.
  for (const auto& entry : storeAndCompanions(file)) {
    if (auto owner = otherUsersOwner(entry)) {
      return inMemory("the store " + entry.string() + " belongs to another user (uid " +
                      std::to_string(*owner) + "); it is left as it is");
    }
  }
  // SQLite would wait for good on a named pipe and follows no link: anything but a regular file in
  // the store's place is a damaged file.
  if (kindOf(file) == FileKind::other) {
    auto moved = moveAsideWithCompanions(file);
    if (!moved) {
      return inMemory("the store " + file.string() + " is not a regular file and could not be moved aside");
    }
    base::logWarning("settings: the store " + file.string() + " was not a regular file; moved it to " +
                     moved->string() + " and started a fresh store");
  }
  // SQLite takes an empty file for a new database, but this store never leaves one behind: its first
  // write makes the table. An empty file is a store that lost its contents, and a fresh store over it
  // would forget the account without a word.
  if (std::error_code ec;
      kindOf(file) == FileKind::regular && std::filesystem::file_size(file, ec) == 0 && !ec) {
    auto moved = moveAsideWithCompanions(file);
    if (!moved) return inMemory("the store " + file.string() + " is empty and could not be moved aside");
    base::logWarning("settings: the store " + file.string() + " was empty; moved it to " + moved->string() +
                     " and started a fresh store");
  }
  // SQLite opens a journal it finds as it is: a pipe there would hold the start for good, a link would
  // take its writes elsewhere.
  for (const char* suffix : SettingsStore::kCompanionSuffixes) {
    const std::filesystem::path companion = file.string() + suffix;
    if (kindOf(companion) != FileKind::other) continue;
    auto moved = moveAside(companion);
    if (!moved) {
      return inMemory("the store's companion " + companion.string() +
                      " is not a regular file and could not be moved aside");
    }
    base::logWarning("settings: the store's companion " + companion.string() +
                     " was not a regular file; moved it to " + moved->string());
  }
  precreatePrivately(file);
  auto first = connect(file.string());
  if (!first.connection && !first.fileAtFault) {
    return inMemory("the store " + file.string() + " could not be opened (" + first.reason +
                    "); the file is left as it is");
  }
  if (!first.connection) {
    auto moved = moveAsideWithCompanions(file);
    if (!moved) {
      return inMemory("the store " + file.string() + " is unusable (" + first.reason +
                      ") and could not be moved aside");
    }
    precreatePrivately(file);
    auto fresh = connect(file.string());
    if (!fresh.connection) {
      return inMemory("the store " + file.string() + " was unusable (" + first.reason + "), moved it to " +
                      moved->string() + ", but a fresh store could not be made (" + fresh.reason + ")");
    }
    base::logWarning("settings: the store " + file.string() + " was unusable (" + first.reason +
                     "); moved it to " + moved->string() + " and started a fresh store");
    first = std::move(fresh);
  }
  auto impl = std::make_unique<Impl>();
  // It holds the account's phone number: nobody but its owner reads it.
  if (restrictToOwner(file)) {
    base::logWarning("settings: the store " + file.string() + " was open to others; made it owner-only");
  }
  for (const char* suffix : SettingsStore::kCompanionSuffixes) restrictToOwner(file.string() + suffix);
  impl->file = file;
  impl->connection = std::move(first.connection);
  return std::shared_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
  return impl_->write(key, Kind::kText, [&](sqlite3_stmt* s) { return bindText(s, 3, value); });
}

bool SettingsStore::setBool(std::string_view key, bool value) {
  return impl_->write(key, Kind::kBool,
                      [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value ? 1 : 0); });
}

bool SettingsStore::setDouble(std::string_view key, double value) {
  return impl_->write(key, Kind::kDouble, [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); });
}

bool SettingsStore::setInteger(std::string_view key, std::int64_t value) {
  return impl_->write(key, Kind::kInteger, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
}

std::optional<std::string> SettingsStore::string(std::string_view key) const {
  auto v = impl_->read(key);
  if (!v) return std::nullopt;
  return asText(*v);
}

bool SettingsStore::boolValue(std::string_view key) const {
  auto v = impl_->read(key);
  return v && asBool(*v);
}

double SettingsStore::doubleValue(std::string_view key) const {
  auto v = impl_->read(key);
  return v ? asDouble(*v) : 0.0;
}

std::int64_t SettingsStore::integer(std::string_view key) const {
  auto v = impl_->read(key);
  return v ? asInteger(*v) : 0;
}

bool SettingsStore::has(std::string_view key) const {
  return impl_->read(key).has_value();
}

bool SettingsStore::remove(std::string_view key) {
  return impl_->erase(key);
}

std::vector<std::string> SettingsStore::keys() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> result;
  if (!impl_->connection) return result;
  StatementUse use(impl_->connection->listKeys.get());
  int rc;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) result.push_back(columnText(use.get(), 0));
  if (rc != SQLITE_DONE) {
    base::logWarning(std::string("settings: could not list the keys: ") +
                     sqlite3_errmsg(impl_->connection->db.get()));
  }
  return result;
}

const std::filesystem::path& SettingsStore::path() const {
  return impl_->file;
}

void SettingsStore::installStandard(std::shared_ptr<SettingsStore> store) {
  std::lock_guard lock(standardMutex());
  standardSlot() = std::move(store);
}

SettingsStore& SettingsStore::standard() {
  std::lock_guard lock(standardMutex());
  auto& slot = standardSlot();
  if (!slot) {
    assert(false && "SettingsStore::installStandard must run before standard()");
    base::logWarning("settings: no standard store was installed; using one in memory");
    slot = openInMemory();
  }
  return *slot;
}

void SettingsStore::resetStandardForTesting() {
  std::lock_guard lock(standardMutex());
  standardSlot().reset();
}

}  // namespace store
