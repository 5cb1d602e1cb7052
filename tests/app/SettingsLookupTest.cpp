/*
 * Checks where the settings are read from, in three stages: decide ranks the sources by which are
 * present, standardFiles works out the two usual paths from the environment's values, and choose
 * looks at the disk and names the file to read. choose explains itself in two ways: refused holds
 * the lines on standard files passed over as unfit, and fallbackNote says which were missing. Its
 * tests work on paths inside a temporary folder.
 */
#include "app/SettingsLookup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SettingsLookup::Source;

// One case a row of the table in SettingsLookup.h.
struct DecideCase {
  bool given;
  bool environment;
  bool user;
  bool system;
  Source want;
};

class SettingsLookupDecide : public ::testing::TestWithParam<DecideCase> {};

TEST_P(SettingsLookupDecide, EachRowOfTheTable) {
  const auto& c = GetParam();
  EXPECT_EQ(SettingsLookup::decide(c.given, c.environment, c.user, c.system), c.want);
}

// Each row takes away the strongest source of the row before, so the next in rank must win while
// the weaker ones are still present.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsLookupDecide,
                         ::testing::Values(DecideCase{true, true, true, true, Source::commandLine},
                                           DecideCase{false, true, true, true, Source::environment},
                                           DecideCase{false, false, true, true, Source::userFile},
                                           DecideCase{false, false, false, true, Source::systemFile},
                                           DecideCase{false, false, false, false, Source::standin}));

TEST(SettingsLookup, TheUsersFileFollowsTheDesktopsConfigurationFolder) {
  struct Case {
    const char* xdgConfigHome;
    const char* home;
    const char* want;  // "" for none
  };
  // An absolute first value takes the place of the home's .config: /cfg gives
  // /cfg/qinglan/settings.json. A relative, empty or unset one is ignored and the home is used.
  // With no absolute home either, there is no user's file.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/qinglan/settings.json"},
      {"relative", "/home/u", "/home/u/.config/qinglan/settings.json"},
      {"", "/home/u", "/home/u/.config/qinglan/settings.json"},
      {nullptr, "/home/u", "/home/u/.config/qinglan/settings.json"},
      {nullptr, "", ""},
      {nullptr, "relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto files = SettingsLookup::standardFiles(c.xdgConfigHome, c.home);
    EXPECT_EQ(files.user ? files.user->string() : std::string(), c.want)
        << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(files.system, "/etc/qinglan/settings.json");
  }
}

class SettingsLookupChoose : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qinglan-settings-lookup-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700, which matters because a standard file in a folder
    // others can write is refused. The paths below are only named; each test makes the files it
    // needs.
    dir_ = ::mkdtemp(pattern.data());
    files_.user = dir_ / "user.json";
    files_.system = dir_ / "system.json";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  SettingsLookup::StandardFiles files_;
};

TEST_F(SettingsLookupChoose, NamesTheFileToReadOrSaysWhichWereMissing) {
  auto none = SettingsLookup::choose(false, "", files_);
  EXPECT_EQ(none.source, Source::standin);
  EXPECT_TRUE(none.file.empty());
  EXPECT_NE(none.fallbackNote.find(files_.user->string() + " and " + files_.system.string()),
            std::string::npos)
      << none.fallbackNote;
  EXPECT_NE(none.fallbackNote.find("stand-in"), std::string::npos) << none.fallbackNote;
  EXPECT_EQ(none.fallbackNote.find('\n'), std::string::npos);

  std::ofstream(files_.system) << "{}";
  EXPECT_EQ(SettingsLookup::choose(false, nullptr, files_).file, files_.system.string());
  // A dangling link is the user's file all the same, to be refused by name, not passed over.
  fs::create_symlink(dir_ / "gone.json", *files_.user);
  // The system's file exists by now, so a check that followed the link and found nothing would
  // choose that one and fail here.
  const auto user = SettingsLookup::choose(false, nullptr, files_);
  EXPECT_EQ(user.file, files_.user->string());
  EXPECT_TRUE(user.fallbackNote.empty());
  // No test makes this file: a name from the environment is handed back as it stands, ahead of
  // both standard files.
  EXPECT_EQ(SettingsLookup::choose(false, "/told.json", files_).file, "/told.json");
  EXPECT_TRUE(SettingsLookup::choose(true, "/told.json", files_).file.empty()) << "the command line's own";
}

// A standard file another user could have put there or changed counts as absent, told in one line naming
// it, why and what is read instead; a file named on purpose is left to its read to refuse.
TEST_F(SettingsLookupChoose, AStandardFileAnotherUserCouldChangeIsPassedOverSayingSo) {
  struct Row {
    const char* what;
    // Spoiled through its folder, set to 0777, where others could replace the file whatever its
    // own mode.
    bool userSpoiled;
    bool systemPresent;
    // Spoiled through its own mode, 0666, in a folder that stays 0700.
    bool systemSpoiled;
    Source want;
    std::vector<std::string> said;  // the start of each line, "@" for the test's folder
  };
  const Row rows[] = {
      {"the user's spoiled, the system's good",
       true,
       true,
       false,
       Source::systemFile,
       {"the settings file @/user/user.json is not used: @/user can be written by other users"}},
      {"the user's spoiled, no system's",
       true,
       false,
       false,
       Source::standin,
       {"the settings file @/user/user.json is not used: @/user can be written by other users"}},
      {"both spoiled",
       true,
       true,
       true,
       Source::standin,
       {"the settings file @/user/user.json is not used: ",
        "the settings file @/system/system.json is not used: @/system/system.json can be written by other "
        "users (mode 0666)"}},
      {"the user's good, the system's spoiled", false, true, true, Source::userFile, {}},
  };
  files_.user = dir_ / "user" / "user.json";
  files_.system = dir_ / "system" / "system.json";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* folder : {"user", "system"}) {
      // Made afresh for each row, so no file or loosened mode is carried over from the row before.
      fs::remove_all(dir_ / folder);
      fs::create_directory(dir_ / folder);
      ::chmod((dir_ / folder).c_str(), 0700);
    }
    std::ofstream(*files_.user) << "{}";
    if (row.userSpoiled) ::chmod((dir_ / "user").c_str(), 0777);
    if (row.systemPresent) std::ofstream(files_.system) << "{}";
    if (row.systemSpoiled) ::chmod(files_.system.c_str(), 0666);
    const auto choice = SettingsLookup::choose(false, nullptr, files_);
    EXPECT_EQ(choice.source, row.want);
    // Asserted, because the loop below indexes refused by the entries of said. In the last row
    // both are empty: the user's file is good, so the system's is not spoken of.
    ASSERT_EQ(choice.refused.size(), row.said.size());
    for (std::size_t i = 0; i < row.said.size(); ++i) {
      std::string want = row.said[i];
      // A line can hold more than one @, as the first row's does. With /tmp/t as the folder,
      // @/user becomes /tmp/t/user.
      for (auto at = want.find('@'); at != std::string::npos; at = want.find('@'))
        want.replace(at, 1, dir_.string());
      EXPECT_EQ(choice.refused[i].rfind(want, 0), 0u) << choice.refused[i];
      EXPECT_EQ(choice.refused[i].find('\n'), std::string::npos);
    }
    // The refused lines have already said why, so the note stays empty, even in the row that has
    // no system's file.
    if (row.want == Source::standin) {
      EXPECT_TRUE(choice.fallbackNote.empty()) << choice.fallbackNote;
    }
    // Named on purpose, nothing is passed over here.
    EXPECT_TRUE(SettingsLookup::choose(false, files_.user->c_str(), files_).refused.empty());
    EXPECT_TRUE(SettingsLookup::choose(true, nullptr, files_).refused.empty());
  }
}

TEST_F(SettingsLookupChoose, WithoutAHomeOnlyTheSystemsFileIsLookedFor) {
  files_.user.reset();
  const auto none = SettingsLookup::choose(false, nullptr, files_);
  EXPECT_EQ(none.source, Source::standin);
  // The bracket right before the system's path shows that no user's path is listed ahead of it.
  EXPECT_NE(none.fallbackNote.find("(" + files_.system.string() + " is missing)"), std::string::npos)
      << none.fallbackNote;
}

}  // namespace
