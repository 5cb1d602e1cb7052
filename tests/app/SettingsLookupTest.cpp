#include "app/SettingsLookup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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
  const auto user = SettingsLookup::choose(false, nullptr, files_);
  EXPECT_EQ(user.file, files_.user->string());
  EXPECT_TRUE(user.fallbackNote.empty());
  EXPECT_EQ(SettingsLookup::choose(false, "/told.json", files_).file, "/told.json");
  EXPECT_TRUE(SettingsLookup::choose(true, "/told.json", files_).file.empty()) << "the command line's own";
}

TEST_F(SettingsLookupChoose, WithoutAHomeOnlyTheSystemsFileIsLookedFor) {
  files_.user.reset();
  const auto none = SettingsLookup::choose(false, nullptr, files_);
  EXPECT_EQ(none.source, Source::standin);
  EXPECT_NE(none.fallbackNote.find("(" + files_.system.string() + " is missing)"), std::string::npos)
      << none.fallbackNote;
}

}  // namespace
