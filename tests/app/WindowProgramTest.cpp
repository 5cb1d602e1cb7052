#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowProgramFixture.h"
#include "platform/store/CredentialStore.h"

namespace {

// The window program driven by real pointer and key events.
class WindowProgramTest : public support::WindowProgramFixture {};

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
