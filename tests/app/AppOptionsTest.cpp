/*
 * Checks how a list of command-line words becomes options: parse() takes the words and a default
 * data folder and gives back either options or a one-line error. Most unusable input makes the
 * whole parse fail, with the option named in the error. Links are the exception: a refused one is
 * noted in the options and the run goes on. The default data folder is worked out by a separate
 * function that takes the environment's values as arguments, so no test has to change the
 * environment.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

namespace {

// Mixes both forms in one call: --screen and --shots carry their value after an equals sign, the
// others in the next word.
TEST(AppOptions, ReadsEachOptionInBothForms) {
  const auto parsed = AppOptions::parse({"--data-dir", "/tmp/q", "--screen=375x667", "--script", "tour.txt",
                                         "--shots=out", "--settings", "s.json", "--photos", "/pics"},
                                        "/default");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options->dataDir, "/tmp/q");
  EXPECT_EQ(parsed.options->screen, (ui::Size{375, 667}));
  EXPECT_EQ(parsed.options->scriptPath, "tour.txt");
  EXPECT_EQ(parsed.options->shotsDir, "out");
  // A folder given by --photos replaces the one inside the data folder.
  EXPECT_EQ(parsed.options->photoAlbumDir(), "/pics");
}

TEST(AppOptions, WithoutOptionsRunsOnThePhoneSizedScreenInTheDefaultFolder) {
  const auto parsed = AppOptions::parse({}, "/default");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.options->dataDir, "/default");
  EXPECT_EQ(parsed.options->screen, (ui::Size{320, 568}));
  EXPECT_TRUE(parsed.options->scriptPath.empty());
  // The album follows the data folder when none is given, so /default leads to /default/Photos.
  EXPECT_EQ(parsed.options->photoAlbumDir(), "/default/Photos");
}

TEST(AppOptions, RefusesWhatItCannotUseWithALineNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  // A missing value, an empty one after the equals sign and a bare word are refused alike. For the
  // screen, 239 is one below the least width of 240 and 319 one below the least height of 320.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--script"}, "--script"},
      {{"--shots="}, "--shots"},
      {{"--photos"}, "--photos"},
      {{"--screen", "320"}, "--screen"},
      {{"--screen", "0x568"}, "--screen"},
      {{"--screen", "320x-5"}, "--screen"},
      {{"--screen", "320x568x2"}, "--screen"},
      {{"--screen", "239x568"}, "--screen"},
      {{"--screen", "320x319"}, "--screen"},
      {{"tour.txt"}, "tour.txt"},
  };
  for (const auto& c : cases) {
    const auto parsed = AppOptions::parse(c.args, "/default");
    EXPECT_FALSE(parsed.ok()) << c.args[0];
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    // The error must be a single line.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(AppOptions, HelpInEitherFormAndTheSmallestScreen) {
  for (const char* option : {"--help", "-h"}) {
    // Help ends the reading of the words, so the unknown option after it is not reported. Placed
    // before it, --bogus would be.
    const auto parsed = AppOptions::parse({"--screen", "320x568", option, "--bogus"}, "/default");
    ASSERT_TRUE(parsed.ok()) << option;
    EXPECT_TRUE(parsed.options->help);
  }
  const auto smallest = AppOptions::parse({"--screen", "240x320"}, "/default");
  ASSERT_TRUE(smallest.ok()) << smallest.error;
  EXPECT_FALSE(smallest.options->help);
  EXPECT_EQ(smallest.options->screen, (ui::Size{240, 320}));
}

TEST(AppOptions, TheWindowsScaleIsADecimalNumberFromOneToFour) {
  struct Case {
    const char* text;
    double scale;  // 0: refused
  };
  // The form is as strict as the range: "2." passes, but "+2", "2e0", "0x2" and " 2" are refused
  // although the C library's strtod reads each of them as two. 1e400 is too large for a double.
  const Case cases[] = {
      {"1", 1},    {"1.5", 1.5}, {"1.25", 1.25}, {"2.", 2},  {"4", 4},  {"4.0", 4},   {"0.99", 0},
      {"4.01", 0}, {"0", 0},     {"-2", 0},      {"+2", 0},  {".5", 0}, {"1.5x", 0},  {"1,5", 0},
      {"2e0", 0},  {"inf", 0},   {"nan", 0},     {"0x2", 0}, {" 2", 0}, {"1e400", 0},
  };
  for (const auto& c : cases) {
    const auto parsed = AppOptions::parse({"--window", "--scale", c.text}, "/default");
    // Zero can mark a refusal because it lies outside the range and so is never a valid scale.
    if (c.scale == 0) {
      EXPECT_FALSE(parsed.ok()) << c.text;
      EXPECT_NE(parsed.error.find("--scale"), std::string::npos) << parsed.error;
    } else {
      ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
      EXPECT_EQ(parsed.options->scale, c.scale) << c.text;
    }
  }
  // Without it the window finds its own.
  EXPECT_EQ(AppOptions::parse({"--window"}, "/default").options->scale, 0);
}

// The first argument is the data folder's base and the second the home folder. An absolute base
// wins, a null or empty one falls back to .local/share under the home, and with neither a relative
// folder remains.
TEST(AppOptions, DataFolderFollowsTheDesktopConvention) {
  EXPECT_EQ(AppOptions::standardDataDir("/x/data", "/home/u"), "/x/data/qinglan");
  EXPECT_EQ(AppOptions::standardDataDir("", "/home/u"), "/home/u/.local/share/qinglan");
  EXPECT_EQ(AppOptions::standardDataDir(nullptr, nullptr), ".qinglan");
  // The base folders' rules ignore a relative path: it would name a folder wherever the client starts.
  for (const char* relative : {"data", "./data", "../data", "~/data"}) {
    EXPECT_EQ(AppOptions::standardDataDir(relative, "/home/u"), "/home/u/.local/share/qinglan") << relative;
  }
}

}  // namespace

// The desktop hands a link as a word of its own (the menu entry's "%u"): the first of the application's
// scheme is opened; whatever else looks like one is refused with a line, and the run still goes ahead.
TEST(AppOptions, TakesOneLinkOfTheApplicationsSchemeAndRefusesOthersWithoutEndingTheRun) {
  struct Case {
    std::vector<std::string> args;
    const char* link;
    // Parts of the expected refusal lines, in the order of the words they are about.
    std::vector<const char*> refusals;
  };
  // The scheme and its colon are 11 bytes, so 5000 letters more make the 5011 of the message. A
  // refused link still uses up the single place: after the mailto link even a link of the right
  // scheme is turned down.
  const Case cases[] = {
      {{"--window", "zuvodozude://quendaldaiios$$ABC"}, "zuvodozude://quendaldaiios$$ABC", {}},
      {{"zuvodozude://quendaldaiios$$ABC", "--window"}, "zuvodozude://quendaldaiios$$ABC", {}},
      {{"--window", "https://example.com/"}, "", {"only links of zuvodozude:"}},
      {{"--window", "zuvodozude:" + std::string(5000, 'a')}, "", {"5011 bytes long"}},
      {{"--window", "zuvodozude://quendaldaiios$$ABC", "zuvodozude://quendaldaiios$$DEF"},
       "zuvodozude://quendaldaiios$$ABC",
       {"one link at a time"}},
      {{"--window", "mailto:x@example.com", "zuvodozude://quendaldaiios$$DEF"},
       "",
       {"only links of zuvodozude:", "one link at a time"}},
      // A value that looks like a link is the option's.
      {{"--window", "--data-dir", "zuvodozude://quendaldaiios$$ABC"}, "", {}},
  };
  for (const Case& c : cases) {
    const auto parsed = AppOptions::parse(c.args, "/default");
    // Holds for the rows with refusals too, since a refused link is not a parse error.
    ASSERT_TRUE(parsed.ok()) << c.args.back() << ": " << parsed.error;
    // A missing link is compared as an empty string.
    EXPECT_EQ(parsed.options->link ? parsed.options->link->absoluteString() : "", c.link);
    ASSERT_EQ(parsed.options->refusedLinks.size(), c.refusals.size()) << c.args.back();
    for (std::size_t i = 0; i < c.refusals.size(); ++i) {
      EXPECT_NE(parsed.options->refusedLinks[i].find(c.refusals[i]), std::string::npos)
          << parsed.options->refusedLinks[i];
    }
    EXPECT_TRUE(parsed.options->needsDisplay());
  }
}
