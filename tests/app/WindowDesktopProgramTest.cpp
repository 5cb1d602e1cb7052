#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "WindowProgramFixture.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/PrivateSessionBus.h"
#include "support/Skip.h"

namespace {

class WindowDesktopProgramTest : public support::WindowProgramFixture {};

// The redemption page's caption.
constexpr const char* kRedemptionCaption = "福利兑换码";

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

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

// Starts of the window as a person makes them from the menu, on a session bus of the test's own, where
// the window registers its application.
class WindowStartProgramTest : public support::WindowProgramFixture {
 protected:
  void SetUp() override {
    WindowProgramFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!support::PrivateSessionBus::isInstalled())
      QINGLAN_SKIP_OR_FAIL_IN_CI("dbus-daemon is not installed (bash scripts/install-deps)");
    ASSERT_TRUE(bus_.start());
  }

  // A start as the menu makes it: a window without the control channel, on `dataDir`, given `link` (none
  // when empty) as the menu entry's "%u" gives it.
  std::unique_ptr<support::ChildProcess> startFromMenu(const std::string& settingsFile,
                                                       const std::string& data,
                                                       const std::string& link = {}) {
    std::vector<std::string> args{support::programUnderTest(),
                                  "--window",
                                  "--web-engine",
                                  "headless",
                                  "--settings",
                                  settingsFile,
                                  "--data-dir",
                                  data};
    if (!link.empty()) args.push_back(link);
    return std::make_unique<support::ChildProcess>(args);
  }

  // A second start from the menu with `link`, which the open window is handed: what the start said once
  // it ended, with 0.
  std::string handOver(const std::string& link) {
    auto second = startFromMenu(settings(), dataDir(), link);
    const std::string said = second->output(60);
    EXPECT_EQ(second->waitForExit(60), 0) << said;
    EXPECT_NE(said.find("is open already and was brought forward"), std::string::npos) << said;
    return said;
  }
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
      support::trimmed(support::commandOutput("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                              std::to_string(start->pid()) + " 2>/dev/null | head -n 1"));
  ASSERT_FALSE(window.empty()) << "no window of the start came: " << start->output(0);
  EXPECT_EQ(support::trimmed(support::commandOutput("xdotool getwindowname " + window)), "青岚贷无法启动");
  // It stays until it is closed.
  EXPECT_EQ(start->waitForExit(0), -1);
  xdotool("windowfocus --sync " + window);
  xdotool("key Escape");
  EXPECT_EQ(start->waitForExit(60), 2) << start->output(0);
  const std::string said = start->output(10);
  EXPECT_NE(said.find("qinglan: settings: " + broken + " is not valid JSON"), std::string::npos) << said;
}

// A link the desktop hands a first start (the menu entry's "%u") opens once the window is up, as the routing
// opens any link of ours: a redemption code with nobody logged in asks for the login first, and no code is
// asked of the server for nobody.
TEST_F(WindowStartProgramTest, AFirstStartWithARedemptionLinkOpensWhereTheLinkLeads) {
  ASSERT_TRUE(openWindow("1", "headless", {"zuvodozude://quendaldaiiosQrCode$$0712345"}))
      << (program_ ? program_->outputSoFar() : "");
  EXPECT_TRUE(expectOnScreen("同意协议并登录"));
  EXPECT_EQ(requestCount("185"), 0u);
  EXPECT_EQ(program_->outputSoFar().find("not opened"), std::string::npos) << program_->outputSoFar();
}

// While the window is open and someone is logged in, a second start with a redemption link hands the link
// over and ends with 0: the open window comes forward with the redemption page, whose code it asks of the
// server for the item the link names.
TEST_F(WindowStartProgramTest, ASecondStartHandsItsLinkToTheOpenWindowWhichShowsItsPage) {
  openAccountTab();
  if (HasFatalFailure()) return;
  const std::string said = handOver("zuvodozude://quendaldaiiosQrCode$$0712345");
  EXPECT_NE(said.find("qinglan: the link was handed to it"), std::string::npos) << said;
  EXPECT_TRUE(program_->waitForText("brought the window forward with a link", 60)) << program_->outputSoFar();
  EXPECT_TRUE(expectOnScreen(kRedemptionCaption));
  ASSERT_TRUE(within([&] { return requestCount("185") == 1; })) << "the page asked for its code";
  EXPECT_EQ(server_.requestsWithOpt("185").front().params.at("tubId"), "07");
}

// A link that is not the application's, or too long, is refused by the second start in a line; the open
// window still comes forward, and what it shows stays.
TEST_F(WindowStartProgramTest, AForeignOrOversizedLinkIsRefusedAndTheWindowOnlyComesForward) {
  openAccountTab();
  if (HasFatalFailure()) return;
  struct Case {
    std::string link;
    const char* why;
  };
  const Case cases[] = {
      {"https://example.com/quendaldaiiosQrCode$$0712345", "only links of zuvodozude:"},
      {"zuvodozude://quendaldaiiosQrCode$$07" + std::string(5000, '1'), "bytes long"},
  };
  int forward = 0;
  for (const Case& c : cases) {
    const std::string said = handOver(c.link);
    const auto line = said.find("qinglan: the link is not opened: ");
    ASSERT_NE(line, std::string::npos) << said;
    EXPECT_NE(said.substr(line, said.find('\n', line) - line).find(c.why), std::string::npos) << said;
    EXPECT_EQ(said.find("the link was handed to it"), std::string::npos) << said;
    EXPECT_LT(said.size(), 1000u) << "the refusal shows only the start of the link";
    ++forward;
    EXPECT_TRUE(within([&] {
      return occurrences(program_->outputSoFar(), "brought the window forward\n") == forward;
    })) << program_->outputSoFar();
  }
  EXPECT_TRUE(expectOnScreen("青岚用户8866")) << "the account tab stays";
  EXPECT_EQ(control(std::string("where ") + kRedemptionCaption).rfind("failed ", 0), 0u);
  EXPECT_EQ(requestCount("185"), 0u);
}

// The open window takes from the bus only what a start may hand it: anyone on the session bus can ask, so
// several links at once, or one of another scheme, are refused in a line, and nothing opens.
TEST_F(WindowStartProgramTest, TheOpenWindowRefusesLinksFromTheBusThatNoStartWouldHand) {
  if (support::commandOutput("command -v gdbus").empty())
    QINGLAN_SKIP_OR_FAIL_IN_CI("gdbus is not installed (libglib2.0-bin, bash scripts/install-deps)");
  openAccountTab();
  if (HasFatalFailure()) return;
  // The window's id on this bus, which is the test's own.
  std::string names = support::commandOutput(
      "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
      "--method org.freedesktop.DBus.ListNames");
  const auto from = names.find("'org.qinglan.Qinglan");
  ASSERT_NE(from, std::string::npos) << names;
  const std::string id = names.substr(from + 1, names.find('\'', from + 1) - from - 1);
  std::string path = "/" + id;
  for (char& ch : path) ch = ch == '.' ? '/' : ch;
  struct Case {
    const char* links;
    const char* why;
  };
  const Case cases[] = {
      {"['zuvodozude://quendaldaiiosQrCode$$0712345', 'zuvodozude://quendaldaiiosQrCode$$0812345']",
       "one link at a time is opened, and 2 came together"},
      {"['https://example.com/quendaldaiiosQrCode$$0712345']", "only links of zuvodozude:"},
  };
  for (const Case& c : cases) {
    support::ChildProcess call({support::trimmed(support::commandOutput("command -v gdbus")), "call",
                                "--session", "--dest", id, "--object-path", path, "--method",
                                "org.freedesktop.Application.Open", c.links, "{}"});
    EXPECT_EQ(call.waitForExit(60), 0) << call.output(0);
    EXPECT_TRUE(program_->waitForText(std::string("the link is not opened: ") + c.why, 60))
        << program_->outputSoFar();
  }
  EXPECT_TRUE(expectOnScreen("青岚用户8866"));
  EXPECT_EQ(requestCount("185"), 0u);
}

}  // namespace
