#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderAudit.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreFiles.h"
#include "support/RootOnlySkips.h"

namespace {

namespace fs = std::filesystem;
using store::CachesFolder;
using store::DataFolder;
using store::DataFolderAudit;
using store::DataFolderWalk;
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
      {data_, 02750, 02700},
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
      QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    }
  }
  // A data folder of another user never reaches this repair (the start refuses it); were it given, it is
  // not narrowed, as no entry of another user is.
  ASSERT_EQ(::lchown(data_.c_str(), kOtherUser, kOtherUser), 0);
  fs::permissions(data_, static_cast<fs::perms>(0755));

  const auto warnings = launch(data_);
  storetest::expectRepaired(entries);
  EXPECT_EQ(entryModeOf(data_), 0755u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("were open to others; made them owner-only"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("shared"), std::string::npos) << warnings[0];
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
  const auto made = DataFolderWalk::make(fresh);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(made.path, fs::canonical(fresh));
  EXPECT_EQ(entryModeOf(fresh), 0700u);
  EXPECT_EQ(entryModeOf(temp_.path() / "made"), 0700u);

  fs::create_directories(data_);
  fs::permissions(data_, static_cast<fs::perms>(0755));
  fs::create_directory_symlink(data_, temp_.path() / "linked");
  const auto linked = DataFolderWalk::make(temp_.path() / "linked");
  ASSERT_TRUE(linked.ok()) << linked.error;
  EXPECT_EQ(linked.path, fs::canonical(data_));
  EXPECT_EQ(entryModeOf(data_), 0755u) << "making leaves an existing folder to the repair";

  writeFile(temp_.path() / "a-file", "x");
  fs::create_symlink(temp_.path() / "nothing", temp_.path() / "dangling");
  for (const char* name : {"a-file", "dangling"}) {
    const auto wrong = DataFolderWalk::make(temp_.path() / name);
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
  for (const auto& c : cases) EXPECT_EQ(DataFolderAudit::isKnownEntry(c.name), c.known) << c.name;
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
    EXPECT_EQ(DataFolderAudit::entryOfAnotherUser(data), "");
    const fs::path entry = data / c.entry;
    if (c.folder) {
      fs::create_directories(entry);
    } else {
      writeFile(entry, "theirs");
    }
    if (!storetest::giveToAnotherUser(entry)) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    EXPECT_EQ(DataFolderAudit::entryOfAnotherUser(data),
              entry.string() + " belongs to another user (uid " + std::to_string(kOtherUser) + ")");
  }
  // What the client does not name is no concern of it.
  fs::create_directories(data_ / "Photos");
  writeFile(data_ / "notes.txt", "theirs");
  if (storetest::giveToAnotherUser(data_ / "Photos") && storetest::giveToAnotherUser(data_ / "notes.txt")) {
    EXPECT_EQ(DataFolderAudit::entryOfAnotherUser(data_), "");
  }
}

// What DataFolderWalk::make says for `path` when run as `uid` in a child process ("made" when it made it),
// for the superuser to play another user; the caller's own user when it is not the superuser.
std::string saidByMakeAs(const fs::path& path, uid_t uid) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
    const auto made = DataFolderWalk::make(path);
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
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed (" + std::to_string(status) + ")";
  return said;
}

// The superuser enters every folder; the test then plays another user in a child process.
TEST_F(DataFolderTest, AFolderTheUserCannotEnterIsSaidSo) {
  fs::create_directories(data_);
  fs::permissions(temp_.path(), static_cast<fs::perms>(0755));
  fs::permissions(data_, fs::perms::none);
  EXPECT_EQ(saidByMakeAs(data_, kOtherUser), "it cannot be entered or written (permission denied)");
}

// A user's folders usually lie below root's (/home, /tmp): those are no one else's to change.
TEST_F(DataFolderTest, FoldersOfRootAboveAnotherUsersDataFolderAreTrustedAndAGroupWritableOneIsNot) {
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::playAnotherUser);
  struct Case {
    unsigned parentMode;
    const char* said;  // "made", or a part of the refusal
  } cases[] = {{0755, "made"}, {01777, "made"}, {0775, "is not sticky"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parentMode);
    storetest::TempDir temp;
    fs::permissions(temp.path(), static_cast<fs::perms>(0755));
    const fs::path parent = temp.path() / "root-owned";
    fs::create_directories(parent / "data");
    ASSERT_TRUE(storetest::giveToAnotherUser(parent / "data"));
    fs::permissions(parent / "data", static_cast<fs::perms>(0700));
    fs::permissions(parent, static_cast<fs::perms>(c.parentMode));
    const std::string said = saidByMakeAs(parent / "data", kOtherUser);
    if (std::string_view(c.said) == "made") {
      EXPECT_EQ(said, "made");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
}

// Only the user (and root) may be able to change what the data folder holds, and no one else may move it
// or a folder on its way: SQLite and the web engine open their files by path after any check. A folder
// others could write is never narrowed: what they put there meanwhile cannot be known.
struct RefusalCase {
  const char* name;
  unsigned parentMode;
  bool parentOther;  // the folder above belongs to another user
  unsigned dataMode;
  bool dataOther;       // the data folder belongs to another user
  const char* planted;  // an entry in the data folder, "" for none
  bool plantedOther;    // that entry belongs to another user
  // What make says has all of these ("DATA" stands for the data folder's path); empty for a folder it takes.
  std::vector<std::string> said;
  unsigned dataModeAfter;
  bool needsRoot() const { return parentOther || dataOther || plantedOther; }
};

const std::string kMe = "uid " + std::to_string(::geteuid());
const std::string kOther = "uid " + std::to_string(kOtherUser);

const RefusalCase kRefusalCases[] = {
    {"OwnerOnly", 0700, false, 0700, false, "", false, {}, 0700},
    {"OthersMayRead", 0755, false, 0755, false, "notes.txt", false, {}, 0755},
    {"GroupWritableHoldingOnlyTheClientsEntries",
     0755,
     false,
     02770,
     false,
     "settings.sqlite",
     false,
     {"owned by " + kMe, "mode 2770", "other users can write in it", "chmod go-w DATA"},
     02770},
    {"WorldWritableHoldingOnlyTheClientsEntries",
     0755,
     false,
     0777,
     false,
     "settings.sqlite-journal.corrupt-20240101T000000Z",
     false,
     {"mode 0777", "chmod go-w DATA"},
     0777},
    {"StickyAndOpenHoldingOnlyTheClientsEntries",
     0755,
     false,
     01777,
     false,
     "Caches",
     false,
     {"mode 1777", "chmod go-w DATA"},
     01777},
    {"GroupWritableWithTheUsersNotes",
     0755,
     false,
     02775,
     false,
     "notes.txt",
     false,
     {"mode 2775", "chmod go-w DATA"},
     02775},
    {"GroupWritableWithTheClientsEntryMadeByAnotherUser",
     0755,
     false,
     0770,
     false,
     "Caches",
     true,
     {"mode 0770", "chmod go-w DATA"},
     0770},
    {"AnotherUsersFolder", 0755, false, 0700, true, "", false, {"it belongs to " + kOther}, 0700},
    {"AFolderAboveOthersCanWrite",
     0777,
     false,
     0700,
     false,
     "",
     false,
     {"above it can be written by other users (mode 0777) and is not sticky", "give --data-dir"},
     0700},
    {"AFolderAboveGroupWritable", 0775, false, 0700, false, "", false, {"(mode 0775)"}, 0700},
    {"AStickyFolderAboveAsTmp", 01777, false, 0700, false, "", false, {}, 0700},
    {"AFolderAboveOfAnotherUser",
     0755,
     true,
     0700,
     false,
     "",
     false,
     {"above it belongs to " + kOther},
     0700},
    {"AStickyFolderAboveOfAnotherUser",
     01777,
     true,
     0700,
     false,
     "",
     false,
     {"above it belongs to " + kOther},
     0700},
};

class DataFolderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DataFolderRefusal, FolderIsTakenOrRefusedWithWhatMendsIt) {
  const RefusalCase& c = GetParam();
  if (c.needsRoot() && ::geteuid() != 0) {
    QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry) << ": " << c.name;
  }
  storetest::TempDir temp;
  const fs::path parent = temp.path() / "parent";
  const fs::path data = parent / "data";
  fs::create_directories(data);
  if (*c.planted) writeFile(data / c.planted, "entry");
  const unsigned plantedMode = *c.planted ? entryModeOf(data / c.planted) : 0;
  if (c.parentOther) {
    ASSERT_TRUE(storetest::giveToAnotherUser(parent));
  }
  if (c.dataOther) {
    ASSERT_TRUE(storetest::giveToAnotherUser(data));
  }
  if (c.plantedOther) {
    ASSERT_TRUE(storetest::giveToAnotherUser(data / c.planted));
  }
  fs::permissions(parent, static_cast<fs::perms>(c.parentMode));
  fs::permissions(data, static_cast<fs::perms>(c.dataMode));

  const auto made = DataFolderWalk::make(data);
  if (c.said.empty()) {
    EXPECT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(made.path, fs::canonical(data));
    EXPECT_TRUE(made.folder.valid());
  } else {
    EXPECT_FALSE(made.ok());
    EXPECT_TRUE(made.path.empty());
    EXPECT_FALSE(made.folder.valid());
    EXPECT_EQ(made.error.find('\n'), std::string::npos) << made.error;
    for (std::string part : c.said) {
      if (const auto at = part.find("DATA"); at != std::string::npos) part.replace(at, 4, data.string());
      EXPECT_NE(made.error.find(part), std::string::npos) << part << " in " << made.error;
    }
  }
  EXPECT_EQ(entryModeOf(data), c.dataModeAfter) << std::oct;
  if (*c.planted) {
    EXPECT_EQ(storetest::readBytes(data / c.planted), "entry");
    EXPECT_EQ(entryModeOf(data / c.planted), plantedMode) << "nothing was narrowed";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolderRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A link on the way is followed only where no one but the user (or root) could have put it or could
// change it, as the kernel's protected links rule allows in a sticky folder such as /tmp.
struct LinkCase {
  const char* name;
  unsigned holderMode;  // the folder holding the link
  bool linkOther;       // the link belongs to another user
  bool relative;        // the link names its target relative to its folder
  bool taken;
};

const LinkCase kLinkCases[] = {
    {"TheUsersLinkInAStickyWorldWritableFolder", 01777, false, false, true},
    {"TheUsersRelativeLinkInAStickyWorldWritableFolder", 01777, false, true, true},
    {"TheUsersLinkInAFolderOfTheUsers", 0755, false, false, true},
    {"AnotherUsersLinkInAStickyWorldWritableFolder", 01777, true, false, false},
    {"AnotherUsersRelativeLinkInAStickyWorldWritableFolder", 01777, true, true, false},
    {"AnotherUsersLinkInAFolderOfTheUsers", 0755, true, false, false},
};

class DataFolderLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DataFolderLinks, ALinkIsFollowedOnlyWhereNoOneElseCouldHavePutIt) {
  const LinkCase& c = GetParam();
  if (c.linkOther && ::geteuid() != 0) {
    QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersLink) << ": " << c.name;
  }
  storetest::TempDir temp;
  const fs::path work = temp.path() / "work";
  fs::create_directories(work / "Caches");
  fs::permissions(work, static_cast<fs::perms>(0700));
  const fs::path holder = temp.path() / "shared";
  fs::create_directories(holder);
  fs::permissions(holder, static_cast<fs::perms>(c.holderMode));
  const fs::path link = holder / "qinglan-data";
  fs::create_directory_symlink(c.relative ? fs::path("..") / "work" : work, link);
  if (c.linkOther) {
    ASSERT_TRUE(storetest::giveToAnotherUser(link));
  }

  // Through the link and through a folder below it: both take the link's way.
  for (const fs::path& given : {link, link / "Caches"}) {
    const auto made = DataFolderWalk::make(given);
    if (c.taken) {
      EXPECT_TRUE(made.ok()) << given << ": " << made.error;
      EXPECT_EQ(made.path, fs::canonical(given));
    } else {
      EXPECT_FALSE(made.ok()) << given;
      EXPECT_NE(made.error.find(link.string() + " is a link of " + kOther), std::string::npos) << made.error;
    }
  }
  EXPECT_EQ(entryModeOf(work), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolderLinks, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Nothing is made before the way and the folder passed: a refused start leaves no empty folder behind.
TEST_F(DataFolderTest, ARefusedFolderIsNotMade) {
  struct Case {
    const char* name;
    unsigned parentMode;
    const char* given;  // below the parent
    const char* said;
  };
  const Case cases[] = {
      {"below a folder others can write", 0777, "qinglan", "is not sticky"},
      {"two levels below a group-writable folder", 0775, "new/qinglan", "(mode 0775)"},
      {"below a link to nothing", 0755, "dangling/qinglan", "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::TempDir temp;
    const fs::path parent = temp.path() / "parent";
    fs::create_directories(parent);
    fs::create_symlink(temp.path() / "nothing", parent / "dangling");
    fs::permissions(parent, static_cast<fs::perms>(c.parentMode));
    const auto made = DataFolderWalk::make(parent / c.given);
    EXPECT_FALSE(made.ok());
    EXPECT_NE(made.error.find(c.said), std::string::npos) << made.error;
    EXPECT_FALSE(fs::exists(parent / fs::path(c.given).begin()->string())) << "nothing made";
    EXPECT_FALSE(fs::exists(temp.path() / "nothing"));
  }
}

// A relative path names a folder from the current one, whose own way is checked as any other.
TEST_F(DataFolderTest, ARelativePathIsWalkedFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::create_directories(data_ / "sub");
  fs::current_path(data_);
  const auto made = DataFolderWalk::make("./sub/../qinglan");
  const auto again = DataFolderWalk::make("sub/../../data/qinglan");
  fs::current_path(before);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(made.path, fs::canonical(data_ / "qinglan"));
  EXPECT_EQ(again.path, made.path) << again.error;
  EXPECT_EQ(entryModeOf(data_ / "qinglan"), 0700u);
}

// The kernel takes the set-group-ID bit off at a change of mode by a user not of the folder's group: such
// a folder is left open rather than stripped of it, and that is said.
TEST_F(DataFolderTest, NarrowingLeavesAFolderWhoseSetGroupIdBitItCouldNotKeep) {
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::foreignGroupFolder);
  struct Case {
    gid_t group;
    unsigned want;
  } cases[] = {{static_cast<gid_t>(kOtherUser), 02700}, {0, 02750}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    storetest::TempDir temp;
    fs::permissions(temp.path(), static_cast<fs::perms>(0755));
    const fs::path data = temp.path() / "data";
    fs::create_directories(data / "Caches");
    for (const auto& entry : {data, data / "Caches"}) {
      ASSERT_EQ(::lchown(entry.c_str(), kOtherUser, c.group), 0);
      fs::permissions(entry, static_cast<fs::perms>(02750));
    }
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      // Only its own group, as the user "nobody" has.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(3);
      const auto repair = DataFolderAudit::secure(data);
      const std::string said = std::to_string(repair.keptForGroupBit);
      ::_exit(::write(channel[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 4);
    }
    ::close(channel[1]);
    char said[16] = {};
    const ssize_t n = ::read(channel[0], said, sizeof said - 1);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(said), c.want == 02700 ? "0" : "2");
    EXPECT_EQ(entryModeOf(data), c.want) << std::oct;
    EXPECT_EQ(entryModeOf(data / "Caches"), c.want) << std::oct;
  }
}

// The client's own folders are checked before the engine or a store uses them. The engine's folder holds
// the pages' cookies and storage and is written through whatever it finds: a link or another user's entry
// there ends the start. The caches are only copies: the folder is set aside whole and a new one made.
struct OwnFolderCase {
  const char* name;
  const char* entry;  // below the data folder
  bool link;          // a link; otherwise a file given to another user
  bool refused;
};

const OwnFolderCase kOwnFolderCases[] = {
    {"ALinkInTheEnginesFolder", "WebKit/localstorage", true, true},
    {"TheEnginesFolderItselfALink", "WebKit", true, true},
    {"ALinkDeepInTheEnginesFolder", "WebKit/a/b/c", true, true},
    {"ALinkInTheEnginesCache", "Caches/WebKit/Cache", true, false},
    {"ALinkInThePictures", "Caches/images/avatar", true, false},
    {"TheCachesFolderItselfALink", "Caches", true, false},
    {"AnotherUsersEntryInTheEnginesFolder", "WebKit/cookies.sqlite", false, true},
    {"AnotherUsersEntryInTheEnginesCache", "Caches/WebKit/record", false, false},
};

class DataFolderOwnFolders : public ::testing::TestWithParam<OwnFolderCase> {};

TEST_P(DataFolderOwnFolders, ALinkOrAnotherUsersEntryEndsTheStartOrSetsTheCachesAside) {
  const OwnFolderCase& c = GetParam();
  if (!c.link && ::geteuid() != 0)
    QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry) << ": " << c.name;
  storetest::TempDir temp;
  const fs::path data = temp.path() / "data";
  const fs::path target = temp.path() / "theirs";
  fs::create_directories(target);
  fs::create_directories(data / "Caches" / "WebKit");
  fs::create_directories(data / "Caches" / "images");
  fs::create_directories(data / "WebKit");
  const fs::path entry = data / c.entry;
  fs::create_directories(entry.parent_path());
  if (fs::exists(entry)) fs::remove_all(entry);
  if (c.link) {
    fs::create_directory_symlink(target, entry);
  } else {
    writeFile(entry, "theirs");
    ASSERT_TRUE(storetest::giveToAnotherUser(entry));
  }
  writeFile(data / "settings.sqlite", "settings");

  const auto checked = DataFolderAudit::checkOwnFolders(data);
  if (c.refused) {
    EXPECT_FALSE(checked.ok());
    EXPECT_NE(checked.error.find(entry.string() + (c.link ? " is a link" : " belongs to uid 65534")),
              std::string::npos)
        << checked.error;
    EXPECT_TRUE(checked.setAside.empty());
  } else {
    EXPECT_TRUE(checked.ok()) << checked.error;
    ASSERT_TRUE(checked.setAside.starts_with("Caches.corrupt-")) << checked.setAside;
    EXPECT_TRUE(DataFolderAudit::isKnownEntry(checked.setAside));
    const fs::path within = fs::path(c.entry).lexically_relative("Caches");
    const fs::path aside = within == "." ? data / checked.setAside : data / checked.setAside / within;
    EXPECT_EQ(fs::symlink_status(aside).type(), c.link ? fs::file_type::symlink : fs::file_type::regular)
        << "set aside as it was: " << aside;
    EXPECT_EQ(fs::symlink_status(data / "Caches").type(), fs::file_type::directory);
    EXPECT_TRUE(fs::is_empty(data / "Caches"));
    EXPECT_EQ(entryModeOf(data / "Caches"), 0700u);
    EXPECT_TRUE(DataFolderAudit::checkOwnFolders(data).setAside.empty()) << "the new one passes";
  }
  EXPECT_TRUE(fs::is_empty(target)) << "nothing went through the link";
  EXPECT_EQ(storetest::readBytes(data / "settings.sqlite"), "settings");
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFolderOwnFolders, ::testing::ValuesIn(kOwnFolderCases),
                         [](const ::testing::TestParamInfo<OwnFolderCase>& info) { return info.param.name; });

// The data folder moved away while the client runs: the stores and the caches follow it through the
// folder held open at start, and nothing is made again under its old name.
TEST_F(DataFolderTest, AFolderMovedAwayDuringTheRunIsFollowedAndNotMadeAgainAtItsPath) {
  fs::create_directories(data_);
  auto made = DataFolderWalk::make(data_);
  ASSERT_TRUE(made.ok()) << made.error;
  DataFolder::hold(made);
  const fs::path held = DataFolder::heldPath();
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(DataFolder::shown(held / "Caches"), (data_ / "Caches").string());
  EXPECT_EQ(DataFolder::throughHeld(data_ / "Caches" / "WebKit"), held / "Caches" / "WebKit");
  EXPECT_EQ(DataFolder::throughHeld(temp_.path() / "elsewhere"), temp_.path() / "elsewhere");
  // SQLite takes no path through a link: it has the real one, and only opens by it again for its journal.
  auto settings = store::SettingsStore::open(data_);
  ASSERT_TRUE(settings->setString("Account", "before"));
  launch(held);
  const fs::path moved = temp_.path() / "moved";
  fs::rename(data_, moved);

  settings->setString("Account", "after");
  auto credentials = store::CredentialStore::open(held);
  EXPECT_TRUE(credentials->set("password", "secret"));
  EXPECT_TRUE(store::ensurePrivateDirectory(CachesFolder::path() / "images"));
  CachesFolder::clearFolder(CachesFolder::path());
  launch(held);
  // The engine's folder made again after a clearing, by the path it was given at start.
  EXPECT_EQ(::mkdir(DataFolder::throughHeld(data_ / "Caches" / "WebKit").c_str(), 0700), 0);

  EXPECT_FALSE(fs::exists(data_)) << "nothing made at the old path";
  EXPECT_TRUE(fs::exists(moved / "settings.sqlite"));
  EXPECT_TRUE(fs::exists(moved / "credentials.db"));
  EXPECT_TRUE(fs::is_directory(moved / "Caches"));
  EXPECT_EQ(fs::directory_iterator(moved / "Caches")->path().filename(), "WebKit")
      << "cleared where it is now";
  DataFolderWalk::Made none;
  DataFolder::hold(none);
  EXPECT_TRUE(DataFolder::heldPath().empty());
}

// Messages say where the folder is, never the /proc name this process holds it by.
TEST_F(DataFolderTest, MessagesNameTheHeldFolderByItsRealPath) {
  fs::create_directories(data_);
  auto made = DataFolderWalk::make(data_);
  ASSERT_TRUE(made.ok()) << made.error;
  DataFolder::hold(made);
  const std::string held = DataFolder::heldPath().string();
  const std::string real = fs::canonical(data_).string();
  struct Case {
    std::string text;
    std::string told;
  };
  const Case cases[] = {
      {held + "/qinglan.lock is not a regular file", real + "/qinglan.lock is not a regular file"},
      {"cannot keep a picture in " + held + "; and " + held,
       "cannot keep a picture in " + real + "; and " + real},
      // Another descriptor whose number only begins as the held one's is another folder.
      {held + "7/x", held + "7/x"},
      {"nothing of it", "nothing of it"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFolder::toldInText(c.text), c.told) << c.text;
  DataFolderWalk::Made none;
  DataFolder::hold(none);
  EXPECT_EQ(DataFolder::toldInText(held + "/x"), held + "/x") << "nothing held, nothing to tell";
}

// The start holds the folder through /proc: without it, it says so instead of the system's bare word.
TEST(DataFolderWalk, WithoutProcTheWalkSaysItNeedsProc) {
  EXPECT_EQ(DataFolderWalk::procProblem(), "");
  const std::string said = DataFolderWalk::procProblem("/nonexistent-proc/self/fd");
  EXPECT_EQ(said.rfind("the client needs /proc", 0), 0u) << said;
  EXPECT_NE(said.find("mount /proc"), std::string::npos) << said;
}

}  // namespace
