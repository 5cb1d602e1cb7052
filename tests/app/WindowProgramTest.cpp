#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WindowProgramFixture.h"
#include "platform/store/CredentialStore.h"

namespace {

// The window program driven by real pointer and key events.
class WindowProgramTest : public support::WindowProgramFixture {};

TEST_F(WindowProgramTest, APersonLogsInByKeyboardWritesChineseFeedbackAndUsesTheTabs) {
  openLoginPhoneField();
  if (HasFatalFailure()) return;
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
  // The tab is clicked once the home screen shows, as a person would.
  openHome();
  if (HasFatalFailure()) return;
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
  // The list has stopped where the wheel took it: at its top, whatever showed above it when it first came.
  int settled = -1;
  EXPECT_TRUE(within([&] {
    const int was = settled;
    return where(second, x, settled) && settled != after && settled == was;
  }));
  const auto pagesBefore = productPages();
  xdotool("mousemove --window " + window_ + " 160 200 mousedown 1");
  for (int step = 1; step <= 10; ++step) {
    xdotool("mousemove --window " + window_ + " 160 " + std::to_string(200 + 20 * step));
  }
  xdotool("mouseup 1");
  EXPECT_TRUE(within([&] { return productPages() > pagesBefore; }))
      << "the pull asked for the first page again";
}

TEST_F(WindowProgramTest, ClosingTheWindowEndsTheProgramWellAndKeepsTheStores) {
  openHome();
  if (HasFatalFailure()) return;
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
  openHome();
  if (HasFatalFailure()) return;
  control("minimize");
  control("restore");
  ASSERT_TRUE(expectOnScreen("忘记手势密码"));

  // The points are named as a screen reader reads them, numbered by rows, left to right.
  std::vector<std::pair<int, int>> nodes;
  for (int i = 1; i <= 9; ++i) {
    const std::string name = "第 " + std::to_string(i) + " 个点";
    auto at = whereAll(name);
    ASSERT_EQ(at.size(), 1u) << control("where-all " + name);
    nodes.push_back(at.front());
  }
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
  openAccountTab();
  if (HasFatalFailure()) return;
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

// The window at other sizes than the phone's pixels. Where the screen lies in it and at what scale is
// worked out here from the window's size alone (the largest scale that fits, centred), so the program's
// own reckoning is checked rather than repeated.
class WindowScaleTest : public WindowProgramTest {
 protected:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // The window's place and size on the display.
  Box windowBox() {
    Box box;
    std::istringstream in(support::commandOutput("xdotool getwindowgeometry --shell " + window_));
    for (std::string line; std::getline(in, line);) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals);
      const int value = std::atoi(line.c_str() + equals + 1);
      if (key == "X") box.x = value;
      if (key == "Y") box.y = value;
      if (key == "WIDTH") box.width = value;
      if (key == "HEIGHT") box.height = value;
    }
    return box;
  }

  // The pixels of the picture the window presents next (the screen without the bars); 0 by 0 without one.
  std::pair<int, int> frameSize() {
    const auto path = folder_ / "frame.png";
    if (control("frame " + path.string()).rfind("ok ", 0) != 0) return {0, 0};
    unsigned char header[24] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    const auto at = [&](int i) {
      return header[i] << 24 | header[i + 1] << 16 | header[i + 2] << 8 | header[i + 3];
    };
    return {at(16), at(20)};
  }

  // Resizes the window as a window manager does; true once the program presents a picture of `picture`.
  bool resizeTo(int width, int height, std::pair<int, int> picture) {
    xdotool("windowsize " + window_ + " " + std::to_string(width) + " " + std::to_string(height));
    std::pair<int, int> seen;
    if (within([&] { return (seen = frameSize()) == picture; })) return true;
    ADD_FAILURE() << "waited for a " << picture.first << "x" << picture.second
                  << " picture after a resize to " << width << "x" << height << "; saw " << seen.first << "x"
                  << seen.second;
    return false;
  }

  // Clicks the centre of what shows `text` through the scale and the bars the window's size gives.
  void clickScaled(const std::string& text) {
    int x = 0, y = 0;
    if (!where(text, x, y)) return;
    const Box box = windowBox();
    const double scale = std::min(box.width / 320.0, box.height / 568.0);
    clickAt(static_cast<int>(std::lround((box.width - 320 * scale) / 2 + x * scale)),
            static_cast<int>(std::lround((box.height - 568 * scale) / 2 + y * scale)));
  }
};

TEST_F(WindowScaleTest, OnItsOwnTheWindowOpensAtTheLargestQuarterStepThatFitsTheScreen) {
  ASSERT_TRUE(openWindow("")) << (program_ ? program_->outputSoFar() : "");
  int screenWidth = 0, screenHeight = 0;
  std::istringstream(support::commandOutput("xdotool getdisplaygeometry")) >> screenWidth >> screenHeight;
  ASSERT_GT(screenHeight, 0);
  const Box box = windowBox();
  EXPECT_GE(box.x, 0);
  EXPECT_GE(box.y, 0);
  EXPECT_LE(box.x + box.width, screenWidth);
  EXPECT_LE(box.y + box.height, screenHeight);
  // The phone's shape at a quarter step from one pixel a point; the next step would not fit (a bare
  // display has no title bar to leave room for).
  const double scale = box.width / 320.0;
  EXPECT_GE(scale, 1);
  EXPECT_EQ(scale * 4, std::floor(scale * 4)) << box.width;
  EXPECT_EQ(box.height, static_cast<int>(std::ceil(568 * scale)));
  EXPECT_TRUE(320 * (scale + 0.25) > screenWidth || 568 * (scale + 0.25) > screenHeight) << box.height;
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  clickScaled("投资");
  EXPECT_TRUE(expectOnScreen("投资项目"));
}

TEST_F(WindowScaleTest, AtScaleOneAndAHalfItOpensAt480By852AndClicksLandAtEverySize) {
  ASSERT_TRUE(openWindow("1.5")) << (program_ ? program_->outputSoFar() : "");
  const Box opened = windowBox();
  EXPECT_EQ(opened.width, 480);
  EXPECT_EQ(opened.height, 852);
  // Painted at the window's own pixels, not a smaller picture stretched.
  EXPECT_EQ(frameSize(), (std::pair{480, 852}));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));

  // Each size paints a picture of its own size, so its arrival says the program took the size. Wider
  // than the phone's shape: bars left and right.
  ASSERT_TRUE(resizeTo(600, 900, {508, 900}));
  clickScaled("投资");
  ASSERT_TRUE(expectOnScreen("投资项目"));
  // Narrower and taller: 1.25 pixels a point between bars above and below.
  ASSERT_TRUE(resizeTo(400, 900, {400, 710}));
  clickScaled("精选");
  ASSERT_TRUE(goneFromScreen("投资项目"));
  ASSERT_TRUE(resizeTo(480, 852, {480, 852}));
  clickScaled("我");
  EXPECT_TRUE(expectOnScreen("同意协议并登录"));
}

// The black bars beside the screen are outside every text input: a click there ends the editing as a
// click beside the field does, and a key typed after it goes nowhere.
TEST_F(WindowScaleTest, AClickOnTheBarsBesideTheScreenEndsTheEditing) {
  openHome();
  if (HasFatalFailure()) return;
  // Wider than the phone's shape: 1.5 pixels a point between bars of 110 pixels left and right.
  ASSERT_TRUE(resizeTo(700, 852, {480, 852}));
  clickScaled("我");
  ASSERT_TRUE(expectOnScreen("同意协议并登录"));
  clickScaled("手机号");
  typeKeys("138");
  ASSERT_TRUE(expectOnScreen("138"));
  clickAt(50, 426);
  typeKeys("9");
  clickScaled("138");
  typeKeys("0");
  EXPECT_TRUE(expectOnScreen("1380")) << "the 9 typed after the click on the bar went nowhere";
}

// A runtime folder others can write (as after `su` keeping the first user's environment) is never handed
// to the engine: it gets a short one of the user's own in the temporary folder, whatever the data folder's
// length, and guard copies crashed runs left in the data folder go.
TEST_F(WindowProgramTest, TheEngineGetsAPrivateRuntimeFolderWhenTheUsersCannotBeUsedAndLeftGuardCopiesGo) {
  namespace fs = std::filesystem;
  const fs::path runtime = folder_ / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::all);
  const fs::path left = fs::path(dataDir()) / "qinglan-webkit-guard-999999-abcdef";
  fs::create_directories(left);
  std::ofstream(left / "guard.so") << "left by a crashed run";
  std::ofstream(folder_ / "script.txt") << "wait 0\n";
  support::ChildProcess program({"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime.string(), QINGLAN_PROGRAM,
                                 "--window", "--web-engine", "webkit", "--settings", settings(), "--data-dir",
                                 dataDir(), "--script", (folder_ / "script.txt").string()},
                                true);
  ASSERT_TRUE(program.started());
  const std::string output = program.output(60);
  EXPECT_EQ(program.waitForExit(30), 0) << output;
  const std::string said = "the engine runs in ";
  const std::size_t at = output.find(said);
  ASSERT_NE(at, std::string::npos) << output;
  const fs::path own = output.substr(at + said.size(), output.find('\n', at) - at - said.size());
  EXPECT_EQ(own.parent_path(), "/tmp") << output;
  EXPECT_EQ(own.filename().string().rfind("qinglan-" + std::to_string(::geteuid()), 0), 0u) << output;
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0) << own;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(fs::path(dataDir()) / "qinglan-runtime")) << "nothing is made in the data folder";
  EXPECT_FALSE(fs::exists(left)) << "a crashed run's copy";
}

// Every variable the programs set is set before their first thread: none is said to be set beside one.
TEST_F(WindowProgramTest, NoVariableIsSetOnceASecondThreadRuns) {
  std::ofstream(folder_ / "script.txt") << "tap 我\nexpect 同意协议并登录\n";
  for (const bool window : {false, true}) {
    std::vector<std::string> args{QINGLAN_PROGRAM,
                                  "--settings",
                                  settings(),
                                  "--data-dir",
                                  dataDir(),
                                  "--script",
                                  (folder_ / "script.txt").string()};
    if (window) args.insert(args.end(), {"--window", "--web-engine", "webkit"});
    // Without a GPU's word or a font file chosen, so the programs choose them themselves.
    args.insert(args.begin(),
                {"/usr/bin/env", "-u", "GDK_DEBUG", "-u", "GSK_RENDERER", "-u", "GTK_A11Y", "-u",
                 "FONTCONFIG_FILE", "-u", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=relative"});
    support::ChildProcess program(args, true);
    ASSERT_TRUE(program.started());
    const std::string output = program.output(60);
    EXPECT_EQ(program.waitForExit(30), 0) << output;
    EXPECT_EQ(output.find("threads run; every variable"), std::string::npos)
        << (window ? "window" : "headless") << "\n"
        << output;
  }
}

}  // namespace
