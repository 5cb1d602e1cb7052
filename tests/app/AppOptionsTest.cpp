#include "app/AppOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(AppOptions, ReadsEachOptionInBothForms) {
  const auto parsed = AppOptions::parse({"--data-dir", "/tmp/q", "--screen=375x667", "--script", "tour.txt",
                                         "--shots=out", "--settings", "s.json", "--photos", "/pics"},
                                        "/default");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options->dataDir, "/tmp/q");
  EXPECT_EQ(parsed.options->screen, (ui::Size{375, 667}));
  EXPECT_EQ(parsed.options->scriptPath, "tour.txt");
  EXPECT_EQ(parsed.options->shotsDir, "out");
  EXPECT_EQ(parsed.options->photoAlbumDir(), "/pics");
}

TEST(AppOptions, WithoutOptionsRunsOnThePhoneSizedScreenInTheDefaultFolder) {
  const auto parsed = AppOptions::parse({}, "/default");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.options->dataDir, "/default");
  EXPECT_EQ(parsed.options->screen, (ui::Size{320, 568}));
  EXPECT_TRUE(parsed.options->scriptPath.empty());
  EXPECT_EQ(parsed.options->photoAlbumDir(), "/default/Photos");
}

TEST(AppOptions, RefusesWhatItCannotUseWithALineNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--script"}, "--script"},
      {{"--shots="}, "--shots"},
      {{"--photos"}, "--photos"},
      {{"--screen", "320"}, "--screen"},
      {{"--screen", "0x568"}, "--screen"},
      {{"--screen", "320x-5"}, "--screen"},
      {{"--screen", "320x568x2"}, "--screen"},
      {{"tour.txt"}, "tour.txt"},
  };
  for (const auto& c : cases) {
    const auto parsed = AppOptions::parse(c.args, "/default");
    EXPECT_FALSE(parsed.ok()) << c.args[0];
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(AppOptions, DataFolderFollowsTheDesktopConvention) {
  EXPECT_EQ(AppOptions::standardDataDir("/x/data", "/home/u"), "/x/data/qinglan");
  EXPECT_EQ(AppOptions::standardDataDir("", "/home/u"), "/home/u/.local/share/qinglan");
  EXPECT_EQ(AppOptions::standardDataDir(nullptr, nullptr), ".qinglan");
}

}  // namespace
