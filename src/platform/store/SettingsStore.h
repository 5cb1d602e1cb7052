#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The device's "user defaults": typed values under text keys in one SQLite file of the data folder.
// Every write is committed before it returns, so a value set just before the app dies is there at the
// next start. A value read as another type than it was stored with converts as the phone platform's
// defaults do ("1" and "YES" read as true, 2.5 read as text gives "2.5", " 3.5kg" read as a double gives
// 3.5). Values once read are kept in memory while no other connection to the file (another store object,
// another process) has committed since, so reading a value again costs no query. Safe to use from any
// thread.
class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.sqlite";
  // SQLite keeps these beside the database. It plays back or discards those of a file it could open;
  // those of a file it never opened belong to that file and move with it.
  static constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

  // Opens (or makes) the store in `dataDir`, creating the folder owner-only if needed. A file that is
  // not a usable store (an empty file included) is moved aside as "settings.sqlite.corrupt-<time>" with a
  // warning and a fresh store starts; when even that fails the store lives in memory for this run (warned
  // too). Never null.
  static std::shared_ptr<SettingsStore> open(const std::filesystem::path& dataDir);
  // A store that keeps nothing after it is gone, for tests of the layers above.
  static std::shared_ptr<SettingsStore> openInMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Each gives false (and logs why) when the value could not be stored.
  bool setString(std::string_view key, std::string_view value);
  bool setBool(std::string_view key, bool value);
  bool setDouble(std::string_view key, double value);
  bool setInteger(std::string_view key, std::int64_t value);

  // Absent keys give nullopt, false and 0.
  std::optional<std::string> string(std::string_view key) const;
  bool boolValue(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;

  bool has(std::string_view key) const;
  // Removing an absent key succeeds.
  bool remove(std::string_view key);
  // Every write is already on disk when it returns; kept so callers can say what they mean.
  void synchronize() {}
  // All keys, in byte order.
  std::vector<std::string> keys() const;

  // The database file; empty for a store in memory.
  const std::filesystem::path& path() const;

  // The process-wide store: the app installs it at start, tests install one over a temp folder.
  static void installStandard(std::shared_ptr<SettingsStore> store);
  static SettingsStore& standard();
  static void resetStandardForTesting();

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace store
