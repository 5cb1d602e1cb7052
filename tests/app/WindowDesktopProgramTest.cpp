#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "WindowProgramFixture.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"

namespace {

class WindowDesktopProgramTest : public support::WindowProgramFixture {};

// The desktop ties a window to the installed menu entry, for its icon and name in the task switcher, by
// the window's class; a window without one shows as an unknown program.
TEST_F(WindowDesktopProgramTest, TheWindowsClassIsTheApplicationsIdOfTheMenuEntry) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  const std::string found =
      support::commandOutput("timeout 20 xdotool search --classname '^org[.]qinglan[.]Qinglan$' 2>/dev/null");
  EXPECT_NE(found.find(window_), std::string::npos)
      << "the window " << window_ << "; of that class: " << found;
  EXPECT_TRUE(expectOnScreen("精选"));
}

std::string withoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Starts of the window as a person makes them from the menu, on a session bus of the test's own, where
// the window registers its application.
class WindowStartProgramTest : public support::WindowProgramFixture {
 protected:
  void SetUp() override {
    WindowProgramFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (support::commandOutput("command -v dbus-daemon").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("dbus-daemon is not installed (bash scripts/install-deps)");
    std::istringstream started(support::commandOutput(
        "env -u DISPLAY dbus-daemon --session --fork --print-address=1 --print-pid=1"));
    std::string pid;
    std::getline(started, busAddress_);
    std::getline(started, pid);
    ASSERT_FALSE(busAddress_.empty()) << "the session bus did not start";
    busPid_ = std::stoi(pid);
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    savedBus_ = saved ? saved : "";
    hadBus_ = saved != nullptr;
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
  }

  void TearDown() override {
    WindowProgramFixture::TearDown();
    if (busPid_ > 0) kill(busPid_, SIGTERM);
    if (!busAddress_.empty())
      hadBus_ ? setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1)
              : unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // A start as the menu makes it: a window without the control channel, on `dataDir`.
  std::unique_ptr<support::ChildProcess> startFromMenu(const std::string& settingsFile,
                                                       const std::string& data) {
    return std::make_unique<support::ChildProcess>(
        std::vector<std::string>{support::programUnderTest(), "--window", "--web-engine", "headless",
                                 "--settings", settingsFile, "--data-dir", data});
  }

  std::string busAddress_;
  std::string savedBus_;
  bool hadBus_ = false;
  int busPid_ = 0;
};

// A second click on the menu entry while the window is open brings that window forward and ends; a start
// on another data folder is another client and opens its own.
TEST_F(WindowStartProgramTest, ASecondStartOnTheSameDataFolderBringsTheOpenWindowForwardAndEndsWithZero) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  auto second = startFromMenu(settings(), dataDir());
  const std::string said = second->output(60);
  EXPECT_EQ(second->waitForExit(60), 0) << said;
  EXPECT_NE(said.find("qinglan: the window of the data folder " + dataDir() +
                      " is open already and was brought forward"),
            std::string::npos)
      << said;
  EXPECT_TRUE(program_->waitForText("another start of the application brought the window forward", 60))
      << program_->outputSoFar();
  EXPECT_TRUE(expectOnScreen("精选"));

  // Another folder: no hand-over, a window of its own.
  support::ChildProcess other(
      {support::programUnderTest(), "--window", "--control", "--web-engine", "headless", "--settings",
       settings(), "--data-dir", (folder_ / "other").string()},
      true);
  EXPECT_TRUE(other.waitForText("qinglan: running until stopped", 60)) << other.outputSoFar();
  EXPECT_EQ(other.outputSoFar().find("brought forward"), std::string::npos) << other.outputSoFar();
  const std::string& first = program_->outputSoFar();
  const std::string forward = "brought the window forward";
  EXPECT_EQ(first.find(forward, first.find(forward) + 1), std::string::npos) << first;
  EXPECT_NE(other.stopWith(SIGTERM, 60), -1) << other.outputSoFar();
}

// A start that cannot go on (here: a settings file that is not JSON) shows the reason in a small window,
// which says which file, and ends with 2 once the person closes it; the terminal has the same line.
TEST_F(WindowStartProgramTest, ABrokenSettingsFileIsSaidInAWindowAndTheStartEndsWithTwo) {
  const std::string broken = (folder_ / "broken.json").string();
  std::ofstream(broken) << "{\"api_base_address\": ";
  auto start = startFromMenu(broken, dataDir());
  ASSERT_TRUE(start->started());
  const std::string window =
      withoutLineEnd(support::commandOutput("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                            std::to_string(start->pid()) + " 2>/dev/null | head -n 1"));
  ASSERT_FALSE(window.empty()) << "no window of the start came: " << start->output(0);
  EXPECT_EQ(withoutLineEnd(support::commandOutput("xdotool getwindowname " + window)), "青岚贷无法启动");
  // It stays until it is closed.
  EXPECT_EQ(start->waitForExit(0), -1);
  xdotool("windowfocus --sync " + window);
  xdotool("key Escape");
  EXPECT_EQ(start->waitForExit(60), 2) << start->output(0);
  const std::string said = start->output(10);
  EXPECT_NE(said.find("qinglan: settings: " + broken + " is not valid JSON"), std::string::npos) << said;
}

}  // namespace
