#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/PrivateSessionBus.h"
#include "support/Skip.h"
#include "support/StandinSettings.h"

namespace support {

inline bool hasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// What the desktop's accessibility status on the session bus says of a screen reader (and of assistive
// technology at all, which a reader's start turns on too), as Orca sets it when it starts.
inline void setScreenReaderStatus(bool on) {
  for (const char* property : {"ScreenReaderEnabled", "IsEnabled"}) {
    commandOutput(std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                              "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:") +
                  property + " variant:boolean:" + (on ? "true" : "false") + " >/dev/null 2>&1");
  }
}

// The window `pid` shows on the display, once it is shown (xdotool's id); empty when none came within
// `seconds`.
inline std::string windowShownBy(int pid, int seconds = 60) {
  return trimmed(commandOutput("timeout " + std::to_string(seconds) +
                               " xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                               " 2>/dev/null | head -n 1"));
}

// The program the window's tests start: the built one, or the one QINGLAN_TEST_PROGRAM names (CI runs a
// test against an installed one).
inline const char* programUnderTest() {
  const char* named = std::getenv("QINGLAN_TEST_PROGRAM");
  return named && *named ? named : QINGLAN_PROGRAM;
}

// The window program against an in-process server, driven as a person drives it: real pointer and key
// events sent through the display with xdotool, and what the screen shows read back through the
// program's control channel (`where`, `expect`, `frame`).
class WindowProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QINGLAN_HAS_WINDOW
    QINGLAN_SKIP_OR_FAIL_IN_CI("the window program is not built (QINGLAN_BUILD_WINDOW=OFF)");
#endif
    if (!hasDisplay())
      QINGLAN_SKIP_OR_FAIL_IN_CI("no display (DISPLAY is not set): run the window tests under xvfb-run");
    if (commandOutput("command -v xdotool").empty()) QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed");
    // GTK's own input method, the same on every machine whatever the desktop runs: it composes a character
    // by its code after Ctrl+Shift+U.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    folder_ = std::filesystem::temp_directory_path() /
              ("qinglan-window-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(server_.start());
    support::writeStandinSettings(folder_ / "settings.json", server_.baseAddress());
    // A later launch: the guide was seen by a first, headless one.
    ASSERT_TRUE(runHeadless("wait 0\n"));
  }

  // A headless launch of the program on the same stores playing `script`; true when it succeeded.
  bool runHeadless(const std::string& script) {
    std::ofstream(folder_ / "headless.txt") << script;
    support::ChildProcess run({programUnderTest(), "--settings", settings(), "--data-dir", dataDir(),
                               "--script", (folder_ / "headless.txt").string()});
    run.output(60);
    const int code = run.waitForExit(30);
    EXPECT_EQ(code, 0) << run.outputSoFar();
    return code == 0;
  }

  // An earlier launch logged the sample investor in, so the login screen offers the account and the
  // remembered password.
  bool rememberLogin() {
    return runHeadless(
        "tap 我\ntap 手机号\ntype 13800000000\ntap 密码\ntype qinglan123\n"
        "tap 同意协议并登录\nexpect 青岚用户8866\n");
  }

  std::size_t requestCount(const std::string& opt) const {
    return server_.requestsWithOpt(opt).size();
  }

  void TearDown() override {
    program_.reset();
    server_.stop();
    stopBuses();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // A session bus of the test's own (`bus_`) and the accessibility bus it starts, named where the window
  // looks for them, with the toolkit's accessibility turned on (the window runs elsewhere with it off,
  // scripts/display-env): the window then speaks to a reader on them. The accessibility bus puts its
  // socket in `runtimeFolder` (empty: XDG_RUNTIME_DIR as it is). Both end with the test.
  ::testing::AssertionResult startAccessibilityBuses(const std::string& runtimeFolder = {}) {
    if (auto started = bus_.start(runtimeFolder); !started) return started;
    const std::string answer = commandOutput(
        "dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus "
        "org.a11y.Bus.GetAddress");
    const std::size_t first = answer.find_first_not_of(' ');
    const std::string address = trimmed(first == std::string::npos ? "" : answer.substr(first));
    if (address.empty()) return ::testing::AssertionFailure() << "no accessibility bus: " << answer;
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "GTK_A11Y", "NO_AT_BRIDGE"}) {
      const char* value = std::getenv(name);
      accessibilityEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    setenv("GTK_A11Y", "atspi", 1);
    unsetenv("NO_AT_BRIDGE");
    // The launcher ends with the session bus; its process is asked for so nothing outlives the test.
    const std::string launcher = trimmed(commandOutput(
        "dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / "
        "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '{ print $2 }'"));
    if (!launcher.empty()) accessibilityLauncher_ = std::stoi(launcher);
    return ::testing::AssertionSuccess();
  }

  // Ends the buses the test started and waits, bounded, until they have: they are not our children, and
  // the folders they write their sockets into must not go from under them.
  void stopBuses() {
    if (accessibilityLauncher_ > 0) endAndWait(accessibilityLauncher_);
    accessibilityLauncher_ = 0;
    bus_.stop();
    for (const auto& [name, value] : accessibilityEnvironment_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    accessibilityEnvironment_.clear();
  }

  std::string settings() const {
    return (folder_ / "settings.json").string();
  }
  std::string dataDir() const {
    return (folder_ / "data").string();
  }

  // Opens the window (at `scale`; none: the program's own choice; pages on `engine`; `more` arguments
  // after the options); succeeds once it is on the display and the program runs. Waits on the program's
  // own events (its ready line, its window mapped), each bounded by a minute; a failure says why, with the
  // program's exit status and output.
  ::testing::AssertionResult openWindow(const std::string& scale = "1",
                                        const std::string& engine = "headless",
                                        const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{programUnderTest(), "--window", "--control",  "--web-engine", engine,
                                  "--settings",       settings(), "--data-dir", dataDir()};
    if (!scale.empty()) args.insert(args.end(), {"--scale", scale});
    args.insert(args.end(), more.begin(), more.end());
    program_ = std::make_unique<support::ChildProcess>(args, true);
    if (!program_->started())
      return ::testing::AssertionFailure() << "could not start " << programUnderTest();
    if (!program_->waitForText("qinglan: running until stopped", 60)) {
      // A program that closed its output is ending, and its status comes as it ends; one still running
      // after the minute is not waited on long.
      const int status = program_->waitForExit(5);
      auto failure = ::testing::AssertionFailure();
      if (status >= 0) {
        failure << "the window program ended with status " << status << " before it was running";
      } else {
        failure << "the window program did not say it was running within a minute";
      }
      return failure << "; its output:\n" << program_->outputSoFar();
    }
    window_ = windowShownBy(program_->pid());
    if (window_.empty()) {
      return ::testing::AssertionFailure()
             << "the window program runs, but no window of it was shown within a "
                "minute; its output:\n"
             << program_->outputSoFar();
    }
    xdotool("windowfocus --sync " + window_);
    return ::testing::AssertionSuccess();
  }

  // The window open on the home tab.
  void openHome() {
    ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
    ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  }

  // The login screen of a fresh window, its phone field being edited.
  void openLoginPhoneField() {
    openHome();
    if (HasFatalFailure()) return;
    click("我");
    ASSERT_TRUE(expectOnScreen("同意协议并登录"));
    click("手机号");
  }

  // The account tab, logged in with the remembered account.
  void openAccountTab() {
    ASSERT_TRUE(rememberLogin());
    openHome();
    if (HasFatalFailure()) return;
    click("我");
    ASSERT_TRUE(expectOnScreen("同意协议并登录"));
    click("同意协议并登录");
    ASSERT_TRUE(expectOnScreen("青岚用户8866"));
  }

  // The feedback box of the account tab, being edited.
  void openFeedbackBox() {
    openAccountTab();
    if (HasFatalFailure()) return;
    click("帮助与反馈");
    ASSERT_TRUE(expectOnScreen("意见反馈"));
    click("意见反馈");
    ASSERT_TRUE(expectOnScreen("请输入你的宝贵意见"));
    click("请输入你的宝贵意见");
  }

  std::string control(const std::string& line) {
    return program_->control(line);
  }

  // The program's own `expect` gives up after ten seconds; a loaded machine may need longer, so it is
  // asked again until the fixture's one-minute deadline.
  bool expectOnScreen(const std::string& text) {
    std::string answer;
    const bool shown = within([&] { return (answer = control("expect " + text)).rfind("ok ", 0) == 0; });
    EXPECT_TRUE(shown) << "waited a minute for " << text << " on screen: " << answer << "\n"
                       << program_->outputSoFar();
    return shown;
  }

  // The centres of everything that shows `text`, in the window's pixels (one a point at scale 1).
  std::vector<std::pair<int, int>> whereAll(const std::string& text) {
    return pointsOf(control("where-all " + text));
  }

  // The points of a `where` or `where-all` answer; none for a failure.
  static std::vector<std::pair<int, int>> pointsOf(const std::string& answer) {
    std::vector<std::pair<int, int>> points;
    const std::size_t at = answer.find(" at ");
    if (answer.rfind("ok ", 0) != 0 || at == std::string::npos) return points;
    std::istringstream in(answer.substr(at + 4));
    double px = 0, py = 0;
    while (in >> px >> py) {
      points.emplace_back(static_cast<int>(px), static_cast<int>(py));
      if (in.peek() == ',') in.get();
    }
    return points;
  }

  // True once `done` holds, asked again after each tenth of a second the program runs. False after a
  // minute: time for a failure to show on a loaded two-core machine, never how long it should take.
  template <class Done>
  bool within(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      control("wait 0.1");
    }
    return done();
  }

  // True once `text` has left the screen, within the same bound.
  bool goneFromScreen(const std::string& text) {
    return within([&] { return control("where " + text).rfind("failed ", 0) == 0; });
  }

  // A press at `from`, the pointer moved in small steps through `through`, released on the last.
  void drag(std::pair<int, int> from, const std::vector<std::pair<int, int>>& through) {
    const auto move = [&](int x, int y) {
      xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    };
    move(from.first, from.second);
    xdotool("mousedown 1");
    auto last = from;
    for (const auto& next : through) {
      for (int step = 1; step <= 4; ++step) {
        move(last.first + (next.first - last.first) * step / 4,
             last.second + (next.second - last.second) * step / 4);
      }
      last = next;
    }
    xdotool("mouseup 1");
  }

  // The centre of what shows `text`, in the window's pixels (one a point at scale 1).
  // Waits for `text` to come on screen before it is located, as a person waits to see it.
  bool where(const std::string& text, int& x, int& y) {
    std::string answer;
    std::vector<std::pair<int, int>> points;
    within([&] { return !(points = pointsOf(answer = control("where " + text))).empty(); });
    if (points.empty()) {
      ADD_FAILURE() << "waited a minute for " << text << " on screen: " << answer;
      return false;
    }
    x = points.front().first;
    y = points.front().second;
    return true;
  }

  void xdotool(const std::string& args) {
    commandOutput("xdotool " + args + " 2>&1");
  }

  void click(const std::string& text) {
    int x = 0, y = 0;
    if (!where(text, x, y)) return;
    clickAt(x, y);
  }
  // `clicks` of `button` at a point of the window, as a person's double click when two.
  void clickAt(int x, int y, int button = 1, int clicks = 1) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click " +
            (clicks > 1 ? "--repeat " + std::to_string(clicks) + " --delay 60 " : "") +
            std::to_string(button));
  }
  void clickAt(std::pair<int, int> point, int button = 1, int clicks = 1) {
    clickAt(point.first, point.second, button, clicks);
  }

  // Where the caret stands once `keys` moved it from `was`.
  std::pair<int, int> caretAfter(const std::string& keys, const std::vector<std::pair<int, int>>& was) {
    xdotool("key " + keys);
    std::vector<std::pair<int, int>> now;
    EXPECT_TRUE(within([&] {
      now = pointsOf(control("caret"));
      return now.size() == 1 && now != was;
    })) << control("caret");
    return now.empty() ? std::pair<int, int>{} : now[0];
  }
  void typeKeys(const std::string& text) {
    xdotool("type --delay 20 '" + text + "'");
  }

  std::filesystem::path folder_;
  standin::Server server_;
  std::unique_ptr<support::ChildProcess> program_;
  std::string window_;
  PrivateSessionBus bus_;
  std::vector<std::pair<std::string, std::optional<std::string>>> accessibilityEnvironment_;
  int accessibilityLauncher_ = 0;
};

}  // namespace support
