#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/BuildSettings.h"
#include "platform/store/CredentialStore.h"
#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/StandinSettings.h"

namespace {

// What a command prints on its standard output, or "" when it fails.
std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

bool hasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The window program against an in-process server, driven as a person drives it: real pointer and key
// events sent through the display with xdotool, and what the screen shows read back through the
// program's control channel (`where`, `expect`, `frame`).
class WindowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QINGLAN_HAS_WINDOW
    GTEST_SKIP() << "the window program is not built (QINGLAN_BUILD_WINDOW=OFF)";
#endif
    if (!hasDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set): run the window tests under xvfb-run";
    if (commandOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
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
    support::ChildProcess run({QINGLAN_PROGRAM, "--settings", settings(), "--data-dir", dataDir(), "--script",
                               (folder_ / "headless.txt").string()});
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
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  std::string settings() const {
    return (folder_ / "settings.json").string();
  }
  std::string dataDir() const {
    return (folder_ / "data").string();
  }

  // Opens the window; true once it is on the display and the program runs.
  bool openWindow() {
    program_ = std::make_unique<support::ChildProcess>(
        std::vector<std::string>{QINGLAN_PROGRAM, "--window", "--control", "--scale", "1", "--web-engine",
                                 "headless", "--settings", settings(), "--data-dir", dataDir()},
        true);
    if (!program_->started() || !program_->waitForText("qinglan: running until stopped", 60)) return false;
    window_ = commandOutput("timeout 20 xdotool search --sync --onlyvisible --pid " +
                            std::to_string(program_->pid()) + " 2>/dev/null | head -n 1");
    while (!window_.empty() && (window_.back() == '\n' || window_.back() == ' ')) window_.pop_back();
    if (window_.empty()) return false;
    xdotool("windowfocus --sync " + window_);
    return true;
  }

  std::string control(const std::string& line) {
    return program_->control(line);
  }

  bool expectOnScreen(const std::string& text) {
    const std::string answer = control("expect " + text);
    EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer << "\n" << program_->outputSoFar();
    return answer.rfind("ok ", 0) == 0;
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
  bool where(const std::string& text, int& x, int& y) {
    const std::string answer = control("where " + text);
    const auto points = pointsOf(answer);
    if (points.empty()) {
      ADD_FAILURE() << answer;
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
  void clickAt(int x, int y) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  void typeKeys(const std::string& text) {
    xdotool("type --delay 20 '" + text + "'");
  }

  std::filesystem::path folder_;
  standin::Server server_;
  std::unique_ptr<support::ChildProcess> program_;
  std::string window_;
};

TEST_F(WindowProgramTest, APersonLogsInByKeyboardWritesChineseFeedbackAndUsesTheTabs) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  click("我");
  ASSERT_TRUE(expectOnScreen("同意协议并登录"));
  click("手机号");
  typeKeys("13800000000");
  click("密码");
  typeKeys("qinglan123");
  ASSERT_TRUE(expectOnScreen("13800000000"));
  click("同意协议并登录");
  // The tab that asked for the login shows the user at once.
  ASSERT_TRUE(expectOnScreen("青岚用户8866"));

  // Text an input method commits arrives whole in the feedback form.
  click("帮助与反馈");
  ASSERT_TRUE(expectOnScreen("意见反馈"));
  click("意见反馈");
  click("请输入你的宝贵意见");
  // The input method's own commit signal: keyboards of this display have no Chinese keys.
  control("im-commit 青岚很好用");
  EXPECT_TRUE(expectOnScreen("青岚很好用"));
  xdotool("key Escape");

  // Back by the arrows, then the tabs answer to clicks.
  click("返回");
  ASSERT_TRUE(expectOnScreen("帮助与反馈"));
  click("返回");
  click("投资");
  EXPECT_TRUE(expectOnScreen("投资项目"));
  click("精选");
  EXPECT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  ASSERT_EQ(control("frame " + (folder_ / "home.png").string()).rfind("ok ", 0), 0u);
  EXPECT_GT(std::filesystem::file_size(folder_ / "home.png"), 1000u);
}

TEST_F(WindowProgramTest, TheWheelScrollsTheListAndAPullRefreshesIt) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  click("投资");
  ASSERT_TRUE(expectOnScreen("投资项目"));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  // The second product's row stays on screen after one notch of the wheel, higher by its step.
  const std::string second = "青岚月享 QL-1022";
  int x = 0, before = 0, after = 0;
  ASSERT_TRUE(where(second, x, before));
  xdotool("mousemove --window " + window_ + " 160 300 click 5");
  within([&] { return !where(second, x, after) || after != before; });
  EXPECT_LT(after, before) << "the wheel moved the list up";
  auto productPages = [&] {
    const auto pages = server_.requestsWithOpt("4001");
    return std::count_if(pages.begin(), pages.end(), [](const standin::RecordedRequest& r) {
      return r.params.count("currPage") && r.params.at("currPage") == "1";
    });
  };
  // Back to the top, then a finger pulls the list down past its refresh point.
  xdotool("mousemove --window " + window_ + " 160 300 click 4 click 4 click 4 click 4 click 4 click 4");
  const auto pagesBefore = productPages();
  xdotool("mousemove --window " + window_ + " 160 200 mousedown 1");
  for (int step = 1; step <= 10; ++step) {
    xdotool("mousemove --window " + window_ + " 160 " + std::to_string(200 + 20 * step));
  }
  xdotool("mouseup 1");
  control("wait 2");
  EXPECT_GT(productPages(), pagesBefore) << "the pull asked for the first page again";
}

TEST_F(WindowProgramTest, ClosingTheWindowEndsTheProgramWellAndKeepsTheStores) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  control("minimize");
  control("restore");
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  program_->write("close\n");
  EXPECT_EQ(program_->waitForExit(30), 0) << program_->outputSoFar();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "data" / "settings.sqlite"));
  // The next launch finds the stores as they were: no guide, the frame.
  std::ofstream(folder_ / "next.txt") << "expect 青岚季盈 QL-1021\n";
  support::ChildProcess next({QINGLAN_PROGRAM, "--settings", settings(), "--data-dir", dataDir(), "--script",
                              (folder_ / "next.txt").string()});
  next.output(60);
  EXPECT_EQ(next.waitForExit(30), 0) << next.outputSoFar();
}

// The lock a stored pattern puts over the client when it goes to the background, met on the window's
// return and opened by a pattern the mouse draws.
TEST_F(WindowProgramTest, RestoredTheWindowShowsTheGestureLockWhichAPatternDrawnByTheMouseOpens) {
  ASSERT_TRUE(rememberLogin());
  // A pattern set on an earlier day: no screen the client opens sets one.
  ASSERT_TRUE(store::CredentialStore::open(dataDir())->set("GesturesPassword", "0,1,2,5,8"));
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  control("minimize");
  control("restore");
  ASSERT_TRUE(expectOnScreen("忘记手势密码"));

  auto nodes = whereAll("gesture_node_normal");
  ASSERT_EQ(nodes.size(), 9u) << control("where-all gesture_node_normal");
  // Nodes are numbered by rows, left to right.
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  const std::size_t loginsBefore = requestCount("1001");
  drag(nodes[0], {nodes[1], nodes[2], nodes[5], nodes[8]});
  // The right pattern logs in again without asking and the lock goes.
  within([&] { return requestCount("1001") > loginsBefore; });
  EXPECT_EQ(requestCount("1001"), loginsBefore + 1);
  EXPECT_TRUE(goneFromScreen("忘记手势密码"));
  EXPECT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
}

// The message box's swipe-to-delete by a mouse drag: the row offers its delete button, which deletes
// the message at the server.
TEST_F(WindowProgramTest, AMessageRowSwipedByTheMouseIsDeletedAtTheServer) {
  ASSERT_TRUE(rememberLogin());
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  click("我");
  ASSERT_TRUE(expectOnScreen("同意协议并登录"));
  click("同意协议并登录");
  ASSERT_TRUE(expectOnScreen("青岚用户8866"));
  // The tab's message action has no control of its own.
  ASSERT_EQ(control("messages").rfind("ok ", 0), 0u) << program_->outputSoFar();
  ASSERT_TRUE(expectOnScreen("投资成功"));
  // Rows take a swipe once the edit mode was used.
  click("编辑");
  click("取消");
  control("wait 0.5");

  int x = 0, y = 0;
  ASSERT_TRUE(where("投资成功", x, y));
  drag({x + 100, y}, {{x - 60, y}});
  ASSERT_TRUE(expectOnScreen("删除"));
  click("删除");
  within([&] { return requestCount("82") > 0; });
  const auto deletes = server_.requestsWithOpt("82");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].params.at("ids"), "502");
  EXPECT_TRUE(goneFromScreen("投资成功"));
  EXPECT_TRUE(expectOnScreen("充值到账"));
}

}  // namespace
