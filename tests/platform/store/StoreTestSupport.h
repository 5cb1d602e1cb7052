#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace storetest {

// A fresh folder per test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qinglan-store-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken permissions away; give them back so the folder can go.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects warnings for the life of the object instead of printing them.
class LogCapture {
 public:
  LogCapture() {
    base::setLogSink([this](base::LogLevel level, std::string_view message) {
      std::lock_guard lock(mutex_);
      if (level == base::LogLevel::warning) warnings_.emplace_back(message);
    });
  }
  ~LogCapture() { base::setLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    warnings_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> warnings_;
};

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline unsigned modeOf(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 07777;
}

// An entry's permission bits, set-group-ID and sticky included, not through a link.
inline unsigned entryModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// An entry given a loose mode, and the mode the repair at start must leave it with.
struct ModeCase {
  std::filesystem::path path;
  unsigned loose;
  unsigned want;
};

inline void loosen(const std::vector<ModeCase>& cases) {
  for (const auto& c : cases)
    std::filesystem::permissions(c.path, static_cast<std::filesystem::perms>(c.loose));
}

inline void expectRepaired(const std::vector<ModeCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(entryModeOf(c.path), c.want) << c.path << std::oct << " (octal)";
}

// The user the tests give entries away to: "nobody" on Debian.
inline constexpr uid_t kOtherUser = 65534;

// Gives the entry (not what a link points to) to another user; only the superuser can.
inline bool giveToAnotherUser(const std::filesystem::path& path) {
  return ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0;
}

// What a test compares to see that an entry was left alone: its bytes, mode, owner and change time.
struct EntryState {
  std::string bytes;
  struct stat st {};
  bool operator==(const EntryState& o) const {
    return bytes == o.bytes && st.st_mode == o.st.st_mode && st.st_uid == o.st.st_uid &&
           st.st_size == o.st.st_size && st.st_ino == o.st.st_ino &&
           st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == o.st.st_ctim.tv_sec && st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec;
  }
};

inline EntryState stateOf(const std::filesystem::path& path) {
  EntryState state;
  ::lstat(path.c_str(), &state.st);
  if (S_ISREG(state.st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return state;
}

// Entries of `dir` whose names start with `prefix`.
inline std::vector<std::filesystem::path> entriesStartingWith(const std::filesystem::path& dir,
                                                              const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

}  // namespace storetest
