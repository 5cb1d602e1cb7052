/*
 * Checks base::whyOthersControl, which returns an empty string when a file may be read and
 * otherwise a refusal naming the entry at fault. Each row builds a small tree in a numbered folder
 * of its own, asks about one path in it and compares the start of the answer. The rows cover write
 * permissions, sticky folders, symbolic links, foreign owners and a folder closed to the user.
 * Giving entries away needs root, while the closed folder needs an ordinary user, so those two
 * tests skip on opposite conditions.
 */
#include "platform/base/TrustedPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/RootOnlySkips.h"

namespace {

namespace fs = std::filesystem;

// The expected messages spell this number out, so they have to change together with it.
constexpr uid_t kOtherUser = 65534;

// A tree of its own under the temporary folder, closed to others, and removed at the end.
class TrustedPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters in place, so the pattern has to be a
    // writable string.
    std::string pattern = (fs::temp_directory_path() / "qinglan-trusted-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Resolves links in the temporary folder's own path, so that the text put for "@" is the real
    // location.
    dir_ = fs::canonical(pattern);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form does not throw, so a failed removal can't end the test run with an
    // exception.
    fs::remove_all(dir_, ignored);
  }

  // One row: the tree `make` lays out under the folder, then what is said of `file` there ("" when it is
  // read; else the start of the refusal, the folder's path put for "@").
  struct Row {
    const char* what;
    std::function<void(const fs::path& dir)> make;
    const char* file;
    std::string said;
  };
  void check(const Row& row) {
    SCOPED_TRACE(row.what);
    // Numbered from 0 within each test, so one row's modes and links can't affect the next.
    const fs::path case_ = dir_ / std::to_string(cases_++);
    fs::create_directory(case_);
    ::chmod(case_.c_str(), 0755);
    row.make(case_);
    std::string want = row.said;
    if (const auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, case_.string());
    const std::string said = base::whyOthersControl(case_ / row.file);
    if (want.empty()) {
      EXPECT_EQ(said, "");
    } else {
      // rfind from position 0 matches only at the very start, so a row may leave out the end of a
      // message.
      EXPECT_EQ(said.rfind(want, 0), 0u) << said;
    }
  }

  // The mode is set by chmod because the umask would take bits off a newly created file; 0666
  // could otherwise end up as 0644.
  static void file(const fs::path& path, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "{}";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  // Also works on a folder that exists already, so a row can lay out its file first and change the
  // folder's mode afterwards.
  static void folder(const fs::path& path, mode_t mode) {
    fs::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  // lchown changes a link itself and not its target, which the row with another user's link
  // depends on.
  static void giveAway(const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0); }

  fs::path dir_;
  int cases_ = 0;
};

TEST_F(TrustedPathTest, AFileIsReadOnlyWhenNoOtherUserCanChangeItOrTheWayToIt) {
  const Row rows[] = {
      {"the user's file in the user's folders", [](auto& d) { file(d / "cfg/settings.json"); },
       "cfg/settings.json", ""},
      {"a folder others can write further up, sticky (as /tmp)",
       [](auto& d) {
         // The sticky bit stops other users from renaming or removing "mine", which they do not
         // own, so this folder is accepted further up the path.
         folder(d / "shared", 01777);
         file(d / "shared/mine/settings.json");
         ::chmod((d / "shared/mine").c_str(), 0700);
       },
       "shared/mine/settings.json", ""},
      {"the file in a sticky folder others can write",
       [](auto& d) {
         // The same mode is refused when the folder holds the file directly.
         folder(d / "shared", 01777);
         file(d / "shared/settings.json");
       },
       "shared/settings.json", "@/shared can be written by other users (mode 1777)"},
      {"the folder holding it open to the group's writing",
       [](auto& d) {
         file(d / "cfg/settings.json");
         folder(d / "cfg", 0775);
       },
       "cfg/settings.json", "@/cfg can be written by other users (mode 0775)"},
      {"a folder further up others can write, not sticky",
       [](auto& d) {
         // Without the sticky bit others could rename "cfg" and put their own folder in its place,
         // however strict its own mode is.
         file(d / "open/cfg/settings.json");
         folder(d / "open", 0777);
       },
       "open/cfg/settings.json", "@/open can be written by other users (mode 0777) and is not sticky"},
      {"the file open to others' writing", [](auto& d) { file(d / "cfg/settings.json", 0666); },
       "cfg/settings.json", "@/cfg/settings.json can be written by other users (mode 0666)"},
      {"the user's link to the user's file",
       [](auto& d) {
         file(d / "real/settings.json");
         // The target is relative and is resolved from the folder holding the link.
         fs::create_directory_symlink("real", d / "cfg");
       },
       "cfg/settings.json", ""},
      {"the user's link to a file in a folder others can write",
       [](auto& d) {
         folder(d / "open", 0777);
         file(d / "open/settings.json");
         // The link lies in a closed folder, but the folder of its target is judged as well.
         fs::create_symlink(d / "open/settings.json", d / "settings.json");
       },
       "settings.json", "@/open can be written by other users (mode 0777)"},
      {"a link leading up and back down",
       [](auto& d) {
         file(d / "real/settings.json");
         folder(d / "open", 0777);
         fs::create_directories(d / "cfg");
         // The path really passes through "open" before coming back up. Shortening the ".." steps
         // as text would give "../real/settings.json" and miss that folder.
         fs::create_symlink("../open/../real/settings.json", d / "cfg/settings.json");
       },
       "cfg/settings.json", "@/open can be written by other users (mode 0777) and is not sticky"},
      {"nothing there", [](auto&) {}, "cfg/settings.json", ""},
  };
  // The last row expects no refusal, so an empty answer does not mean that the file exists.
  for (const auto& row : rows) check(row);
}

TEST_F(TrustedPathTest, AFileFolderOrLinkOfAnotherUserIsNotRead) {
  // Only root may hand a file to another user, so giveAway would fail for anyone else.
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
  const Row rows[] = {
      {"another user's file",
       [](auto& d) {
         file(d / "cfg/settings.json");
         giveAway(d / "cfg/settings.json");
       },
       "cfg/settings.json", "@/cfg/settings.json belongs to uid 65534"},
      {"another user's folder holding it",
       [](auto& d) {
         file(d / "cfg/settings.json");
         giveAway(d / "cfg");
       },
       "cfg/settings.json", "@/cfg belongs to uid 65534"},
      {"another user's folder further up",
       [](auto& d) {
         file(d / "theirs/cfg/settings.json");
         giveAway(d / "theirs");
       },
       "theirs/cfg/settings.json", "@/theirs belongs to uid 65534"},
      {"another user's link to the user's file",
       [](auto& d) {
         file(d / "real/settings.json");
         fs::create_symlink(d / "real/settings.json", d / "settings.json");
         // Only the link changes owner here; its target still belongs to the user, so the refusal
         // has to come from the link.
         giveAway(d / "settings.json");
       },
       "settings.json", "@/settings.json is a link of uid 65534"},
      {"the user's link to another user's file",
       [](auto& d) {
         file(d / "theirs/settings.json");
         // The reverse case: the link is the user's own, and the owner of its target decides.
         giveAway(d / "theirs/settings.json");
         fs::create_symlink(d / "theirs/settings.json", d / "settings.json");
       },
       "settings.json", "@/theirs/settings.json belongs to uid 65534"},
  };
  for (const auto& row : rows) check(row);
}

TEST_F(TrustedPathTest, AFolderTheUserCannotLookIntoIsNotRead) {
  // Root passes over folder permissions, so it would never see the expected denial.
  if (::geteuid() == 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::unreadableFile);
  const Row row = {"a folder on the way closed to the user",
                   [](auto& d) {
                     // The file has to be laid out first: with mode 0 on "shut" the user could
                     // create nothing below it.
                     file(d / "shut/cfg/settings.json");
                     folder(d / "shut", 0);
                   },
                   "shut/cfg/settings.json", "@/shut/cfg: Permission denied"};
  // The refusal names "shut/cfg", the first entry that has to be looked up inside the closed
  // folder. As the test's first row, this tree is in folder "0"; it is opened again afterwards so
  // that TearDown can remove its contents.
  check(row);
  ::chmod((dir_ / "0/shut").c_str(), 0700);
}

}  // namespace
