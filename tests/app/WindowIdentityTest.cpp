#include "app/WindowIdentity.h"

#include <gtest/gtest.h>

#include <string>

#include "app/AppOptions.h"

namespace {

// The standard data folder is the menu entry's application; any other folder is an application of its
// own, the same one for every spelling of the folder, so two starts on it hand over and two folders never.
TEST(WindowIdentity, TheStandardDataFolderIsTheMenuEntrysIdAndEveryOtherFolderOneOfItsOwn) {
  const std::string standard = "/home/person/.local/share/qinglan";
  struct Case {
    const char* dataDir;
    bool isMenuEntrys;
  };
  const Case cases[] = {
      {"/home/person/.local/share/qinglan", true},       {"/home/person/.local/share/qinglan/", true},
      {"/home/person/.local/share/./qinglan", true},     {"/home/person/.local/share/other/../qinglan", true},
      {"/home/person/.local/share/qinglan-test", false}, {"/tmp/qinglan", false},
  };
  const std::string other = WindowIdentity::applicationIdFor("/tmp/qinglan", standard);
  for (const auto& c : cases) {
    const std::string id = WindowIdentity::applicationIdFor(c.dataDir, standard);
    if (c.isMenuEntrys) {
      EXPECT_EQ(id, WindowIdentity::kApplicationId) << c.dataDir;
    } else {
      EXPECT_EQ(id.rfind(std::string(WindowIdentity::kApplicationId) + ".DataFolder_", 0), 0u) << c.dataDir;
      EXPECT_EQ(id.size(), std::string(WindowIdentity::kApplicationId).size() + 12 + 16) << c.dataDir;
      // The same folder, spelt again, is the same application.
      EXPECT_EQ(WindowIdentity::applicationIdFor(std::string(c.dataDir) + "/", standard), id) << c.dataDir;
    }
  }
  EXPECT_NE(WindowIdentity::applicationIdFor("/home/person/.local/share/qinglan-test", standard), other);
}

// A window registers and hands over unless a script plays it; only a person's window (no script, no
// program on the control channel) shows why a start failed in a window.
TEST(WindowIdentity, OnlyAWindowWithoutAScriptRegistersAndOnlyAPersonsSaysItsFailureInAWindow) {
  struct Case {
    std::vector<std::string> args;
    bool registers;
    bool saysInWindow;
  };
  const Case cases[] = {
      {{"--window"}, true, true},
      {{"--web-engine", "webkit"}, true, true},
      {{"--window", "--control"}, true, false},
      {{"--window", "--script", "s.txt"}, false, false},
      {{"--window", "--control", "--script", "s.txt"}, false, false},
      {{}, false, false},
      {{"--web-engine", "headless"}, false, false},
  };
  for (const auto& c : cases) {
    const auto parsed = AppOptions::parse(c.args, "/data");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options->claimsApplicationId(), c.registers) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options->showsStartFailureInWindow(), c.saysInWindow) << testing::PrintToString(c.args);
  }
}

}  // namespace
