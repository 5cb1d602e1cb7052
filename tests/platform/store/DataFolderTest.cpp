#include "platform/store/DataFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/store/CachesFolder.h"

namespace {

namespace fs = std::filesystem;
using store::CachesFolder;
using store::DataFolder;
using storetest::entryModeOf;
using storetest::ModeCase;

using storetest::kOtherUser;

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  storetest::writeBytes(file, bytes);
}

// A folder of the data folder set as the client's at start, its warnings caught.
class DataFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { CachesFolder::setDataDirectory({}); }

  std::vector<std::string> launch(const fs::path& dataDir) {
    storetest::LogCapture log;
    CachesFolder::setDataDirectory(dataDir);
    return log.warnings();
  }

  storetest::TempDir temp_;
  const fs::path data_ = temp_.path() / "data";
  storetest::TempDir outside_;
};

// What other programs keep in a shared folder such as /tmp: every kind of folder mode they use.
TEST_F(DataFolderTest, ASharedFolderKeepsWhatIsNotTheClientsAndOnlyTheClientsOwnAreNarrowed) {
  const std::vector<std::pair<fs::path, std::string>> files = {
      {data_ / "project" / "notes.txt", "notes"},
      {data_ / "team" / "plan.txt", "plan"},
      {data_ / ".X11-unix" / "X0", "socket stand-in"},
      {data_ / "report.pdf", "report"},
      {data_ / "settings.sqlite.bak", "not a name the client gives"},
      {data_ / "Photos" / "p.jpg", "picture"},
      {data_ / "settings.sqlite.corrupt-20240101T000000Z", "damaged settings"},
      {data_ / "credentials.key", "key"},
      {data_ / "Caches" / "images" / "avatar", "avatar"},
      {data_ / "WebKit" / "localstorage" / "db", "engine"},
  };
  for (const auto& [file, bytes] : files) writeFile(file, bytes);
  fs::create_symlink(outside_.path(), data_ / "link-elsewhere");
  const std::vector<ModeCase> entries = {
      {data_, 0755, 0755},
      {data_ / "project", 0755, 0755},
      {data_ / "project" / "notes.txt", 0644, 0644},
      {data_ / "team", 02775, 02775},
      {data_ / "team" / "plan.txt", 0664, 0664},
      {data_ / ".X11-unix", 01777, 01777},
      {data_ / ".X11-unix" / "X0", 0777, 0777},
      {data_ / "report.pdf", 0644, 0644},
      {data_ / "settings.sqlite.bak", 0644, 0644},
      {data_ / "Photos", 0755, 0755},
      {data_ / "Photos" / "p.jpg", 0644, 0644},
      {data_ / "settings.sqlite.corrupt-20240101T000000Z", 0644, 0600},
      {data_ / "credentials.key", 0640, 0600},
      {data_ / "Caches", 02775, 02700},
      {data_ / "Caches" / "images", 0777, 0700},
      {data_ / "Caches" / "images" / "avatar", 0644, 0600},
      {data_ / "WebKit", 0755, 0700},
      {data_ / "WebKit" / "localstorage", 0755, 0755},
      {data_ / "WebKit" / "localstorage" / "db", 0644, 0644},
  };
  storetest::loosen(entries);

  const auto warnings = launch(data_);
  storetest::expectRepaired(entries);
  for (const auto& [file, bytes] : files) EXPECT_EQ(storetest::readBytes(file), bytes) << file;
  ASSERT_EQ(warnings.size(), 1u);
  for (const char* part :
       {"is used as it is", "open to group or others (mode 0755)", "6 of the client's folders and files"}) {
    EXPECT_NE(warnings[0].find(part), std::string::npos) << part << " in " << warnings[0];
  }

  EXPECT_EQ(launch(data_).size(), 1u) << "a shared folder is named at every start";
}

TEST_F(DataFolderTest, AFolderOfOnlyTheClientsEntriesIsNarrowedKeepingItsSetGroupIdAndStickyBits) {
  writeFile(data_ / "settings.sqlite", "settings");
  writeFile(data_ / "Caches" / "images" / "voucher", "code");
  fs::create_directories(data_ / "Photos");
  const std::vector<ModeCase> entries = {
      {data_, 02775, 02700},
      {data_ / "settings.sqlite", 0644, 0600},
      {data_ / "Caches", 01777, 01700},
      {data_ / "Caches" / "images", 02770, 02700},
      {data_ / "Caches" / "images" / "voucher", 0660, 0600},
      {data_ / "Photos", 0755, 0755},
  };
  storetest::loosen(entries);

  const auto warnings = launch(data_);
  storetest::expectRepaired(entries);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("5 of the client's folders and files"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("used as it is"), std::string::npos) << warnings[0];
  EXPECT_TRUE(launch(data_).empty()) << "nothing left to repair, nothing said";
}

// A link under one of the client's names could point anywhere: at the user's or the system's files.
TEST_F(DataFolderTest, TheClientsNamesGivenAsLinksAreNeitherFollowedNorChanged) {
  writeFile(outside_.path() / "folder" / "file", "outside");
  writeFile(outside_.path() / "loose", "outside");
  writeFile(data_ / "Caches" / "images" / "avatar", "avatar");
  fs::create_directory_symlink(outside_.path() / "folder", data_ / "WebKit");
  fs::create_symlink(outside_.path() / "loose", data_ / "credentials.db");
  fs::create_directory_symlink(outside_.path() / "folder", data_ / "Caches" / "images" / "more");
  fs::create_symlink(outside_.path() / "loose", data_ / "Caches" / "images" / "also");
  const std::vector<ModeCase> entries = {
      {outside_.path() / "folder", 0755, 0755},
      {outside_.path() / "folder" / "file", 0644, 0644},
      {outside_.path() / "loose", 0666, 0666},
      {data_ / "Caches" / "images" / "avatar", 0644, 0600},
  };
  storetest::loosen(entries);

  launch(data_);
  storetest::expectRepaired(entries);
}

TEST_F(DataFolderTest, EntriesOfAnotherUserAreNeitherChangedNorEntered) {
  writeFile(data_ / "Caches" / "theirs" / "inside", "theirs");
  writeFile(data_ / "Caches" / "mine", "mine");
  writeFile(data_ / "credentials.db.corrupt-20240101T000000Z", "theirs");
  fs::create_directories(data_ / "WebKit");
  const std::vector<ModeCase> entries = {
      {data_ / "Caches" / "theirs", 0777, 0777},
      {data_ / "Caches" / "theirs" / "inside", 0644, 0644},
      {data_ / "credentials.db.corrupt-20240101T000000Z", 0644, 0644},
      {data_ / "WebKit", 0755, 0755},
      {data_ / "Caches" / "mine", 0644, 0600},
  };
  storetest::loosen(entries);
  // Only the superuser can give an entry away; anyone else cannot build this folder.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (::lchown(entries[i].path.c_str(), kOtherUser, kOtherUser) != 0) {
      GTEST_SKIP() << "entries of another user need the superuser to make them";
    }
  }
  // Owned by another user, the data folder itself is used as it is, even holding only the client's.
  ASSERT_EQ(::lchown(data_.c_str(), kOtherUser, kOtherUser), 0);
  fs::permissions(data_, static_cast<fs::perms>(0755));

  const auto warnings = launch(data_);
  storetest::expectRepaired(entries);
  EXPECT_EQ(entryModeOf(data_), 0755u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("is shared (it belongs to another user)"), std::string::npos) << warnings[0];
}

// A caches folder nested without end is no cache the client made; the repair ends rather than walk it.
TEST_F(DataFolderTest, TheWalkOfTheCachesEndsAtItsDepthBound) {
  fs::path deepest = data_ / "Caches";
  for (int level = 0; level < 40; ++level) deepest /= "d";
  fs::create_directories(deepest);
  fs::permissions(data_ / "Caches" / "d", static_cast<fs::perms>(0755));
  fs::permissions(deepest, static_cast<fs::perms>(0755));

  launch(data_);
  EXPECT_EQ(entryModeOf(data_ / "Caches" / "d"), 0700u);
  EXPECT_EQ(entryModeOf(deepest), 0755u);
}

TEST_F(DataFolderTest, AMadeFolderAndItsMadeParentsAreOwnerOnlyAndALinkIsResolvedOnce) {
  const fs::path fresh = temp_.path() / "made" / "qinglan";
  const auto made = DataFolder::make(fresh);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(made.path, fs::canonical(fresh));
  EXPECT_EQ(entryModeOf(fresh), 0700u);
  EXPECT_EQ(entryModeOf(temp_.path() / "made"), 0700u);

  fs::create_directories(data_);
  fs::permissions(data_, static_cast<fs::perms>(0755));
  fs::create_directory_symlink(data_, temp_.path() / "linked");
  const auto linked = DataFolder::make(temp_.path() / "linked");
  ASSERT_TRUE(linked.ok()) << linked.error;
  EXPECT_EQ(linked.path, fs::canonical(data_));
  EXPECT_EQ(entryModeOf(data_), 0755u) << "making leaves an existing folder to the repair";

  writeFile(temp_.path() / "a-file", "x");
  fs::create_symlink(temp_.path() / "nothing", temp_.path() / "dangling");
  for (const char* name : {"a-file", "dangling"}) {
    const auto wrong = DataFolder::make(temp_.path() / name);
    EXPECT_FALSE(wrong.ok()) << name;
    EXPECT_TRUE(wrong.path.empty()) << name;
  }
}

TEST_F(DataFolderTest, TheClientsNamesAreItsStoresTheirCopiesTheCachesTheEngineAndTheAlbum) {
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {
      {"settings.sqlite", true},
      {"settings.sqlite-wal", true},
      {"settings.sqlite.corrupt-20240101T000000Z-2-journal", true},
      {"credentials.db", true},
      {"credentials.db.tmp-Ab12Cd", true},
      {"credentials.key.corrupt-20240101T000000Z", true},
      {"Caches", true},
      {"WebKit", true},
      {"Photos", true},
      {"settings.sqlite.bak", false},
      {"settings.sqlite-walrus", false},
      {"credentials.dbx", false},
      {"settings", false},
      {"caches", false},
      {".X11-unix", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFolder::isKnownEntry(c.name), c.known) << c.name;
}

TEST_F(DataFolderTest, TheClientsEntriesAnotherUserMadeAreNamed) {
  struct Case {
    const char* entry;
    bool folder;
  };
  const Case cases[] = {
      {"settings.sqlite", false},
      {"settings.sqlite-journal", false},
      {"settings.sqlite-wal", false},
      {"credentials.db", false},
      {"credentials.key", false},
      {"Caches", true},
      {"Caches/images", true},
      {"Caches/WebKit", true},
      {"WebKit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    storetest::TempDir temp;
    const fs::path data = temp.path() / "data";
    fs::create_directories(data / "Caches");
    EXPECT_EQ(DataFolder::entryOfAnotherUser(data), "");
    const fs::path entry = data / c.entry;
    if (c.folder) {
      fs::create_directories(entry);
    } else {
      writeFile(entry, "theirs");
    }
    if (!storetest::giveToAnotherUser(entry))
      GTEST_SKIP() << "entries of another user need the superuser to make them";
    EXPECT_EQ(DataFolder::entryOfAnotherUser(data),
              entry.string() + " belongs to another user (uid " + std::to_string(kOtherUser) + ")");
  }
  // What the client does not name is no concern of it.
  fs::create_directories(data_ / "Photos");
  writeFile(data_ / "notes.txt", "theirs");
  if (storetest::giveToAnotherUser(data_ / "Photos") && storetest::giveToAnotherUser(data_ / "notes.txt")) {
    EXPECT_EQ(DataFolder::entryOfAnotherUser(data_), "");
  }
}

// The superuser enters every folder; the test then plays another user in a child process.
TEST_F(DataFolderTest, AFolderTheUserCannotEnterIsSaidSo) {
  fs::create_directories(data_);
  fs::permissions(temp_.path(), static_cast<fs::perms>(0755));
  fs::permissions(data_, fs::perms::none);
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) ::_exit(3);
    const auto made = DataFolder::make(data_);
    const std::string said = made.ok() ? "made" : made.error;
    const bool written = ::write(channel[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(channel[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said, "it cannot be entered or written (permission denied)");
}

}  // namespace
