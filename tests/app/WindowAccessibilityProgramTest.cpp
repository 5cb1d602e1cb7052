// The window as a screen reader and a keyboard-only person meet it: the program on a private session bus
// with its own accessibility bus, read and driven only through that bus (by a small reader on the
// toolkit's AT-SPI library) and through keys.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "app/WindowProgramFixture.h"

namespace {

using support::trimmed;

// Single quotes for the shell around a word of the test's own.
std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

class WindowAccessibilityProgramTest : public support::WindowProgramFixture {
 protected:
  void SetUp() override {
    WindowProgramFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (support::commandOutput("command -v dbus-daemon dbus-send").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("dbus-daemon is not installed (bash scripts/install-deps)");
    if (trimmed(support::commandOutput("/usr/bin/python3 -c \"import gi; gi.require_version('Atspi', '2.0'); "
                                       "from gi.repository import Atspi; print('ok')\" 2>/dev/null")) != "ok")
      QINGLAN_SKIP_OR_FAIL_IN_CI(
          "the AT-SPI reader needs python3-gi and gir1.2-atspi-2.0 (bash scripts/install-deps)");
    // A bus of the test's own, whose accessibility bus knows no display: nothing of it is left on the
    // display that later tests share. Its accessibility bus puts its socket in the runtime folder, or in
    // ~/.cache/at-spi where none is set: one path for every run on the machine, which another run's bus
    // replaces or removes under this one (the reader then reaches no bus, or another's). A runtime
    // folder of the test's own keeps the socket its own.
    std::string folder = ::testing::TempDir() + "qinglan-a11y-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    runtimeFolder_ = folder;
    ASSERT_TRUE(startAccessibilityBuses(runtimeFolder_));
    // A reader is on, as Orca says when it starts.
    setReaderOn(true);
  }

  // What the desktop's accessibility status says of a screen reader (and of assistive technology at all,
  // which a reader's start turns on too).
  void setReaderOn(bool on) { support::setScreenReaderStatus(on); }

  void TearDown() override {
    // The buses end first: the folder they write their sockets into, removed under them, would be left half.
    WindowProgramFixture::TearDown();
    if (!runtimeFolder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(runtimeFolder_, ignored);
    }
  }

  // What the reader answers; its own failure (no such object, no application) gives an empty answer.
  std::string reader(const std::string& command) {
    return trimmed(support::commandOutput("/usr/bin/python3 -W ignore " QINGLAN_ATSPI_READER " " +
                                          std::to_string(program_->pid()) + " " + command + " 2>/dev/null"));
  }

  // The lines of the application's tree (role|name|states|text).
  std::vector<std::string> tree() {
    std::vector<std::string> lines;
    std::istringstream in(reader("tree"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The first line of the tree that starts with `prefix`, once there is one.
  std::string waitForObject(const std::string& prefix) {
    std::string found;
    within([&] {
      for (const auto& line : tree())
        if (line.rfind(prefix, 0) == 0) return !(found = line).empty();
      return false;
    });
    EXPECT_FALSE(found.empty()) << "nothing on the bus starts with " << prefix << ":\n"
                                << ::testing::PrintToString(tree());
    return found;
  }

  bool treeHolds(const std::string& fragment) {
    for (const auto& line : tree())
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }

  // Tab until the bus reports `name` focused; false when a round of the screen's controls never reaches it.
  bool tabTo(const std::string& name) {
    std::vector<std::string> seen;
    // Tab scrolls each control into view, so a list is walked row by row on the way.
    for (int i = 0; i < 200; ++i) {
      xdotool("key --window " + window_ + " Tab");
      std::string focused;
      // The key reaches the program before the bus says where the focus went: asked until it moves.
      if (!within([&] { return !(focused = reader("focused")).empty() && focused != lastFocused_; })) break;
      lastFocused_ = focused;
      seen.push_back(focused);
      if (focused.substr(focused.find('|') + 1) == name) return true;
    }
    ADD_FAILURE() << "Tab never reached " << name << "; the bus said " << ::testing::PrintToString(seen);
    return false;
  }

  // The key presses a reader's key listener hears while `type` types, `count` of them at most, a line each:
  // key value|text|hardware code.
  std::vector<std::string> keysHeard(int count, const std::function<void()>& type) {
    support::ChildProcess listener(
        {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, "0", "keys", std::to_string(count)});
    EXPECT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
    type();
    const std::string said = listener.output(70);
    EXPECT_EQ(listener.waitForExit(10), 0) << said;
    std::vector<std::string> heard;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
      if (line != "listening") heard.push_back(line);
    return heard;
  }

  // Each of `heard` is a key typed with none of the characters of `secret` in it, all alike.
  static void expectNoCharacterOf(const std::string& secret, const std::vector<std::string>& heard) {
    const std::set<std::string> kinds(heard.begin(), heard.end());
    EXPECT_EQ(kinds.size(), 1u) << "every character heard alike: " << ::testing::PrintToString(heard);
    for (const std::string& line : heard) {
      const std::string keyval = line.substr(0, line.find('|'));
      for (const char character : secret) {
        EXPECT_NE(keyval, std::to_string(static_cast<int>(character))) << line;
        EXPECT_EQ(line.find(std::string("|") + character + "|"), std::string::npos) << line;
      }
      EXPECT_EQ(line.substr(line.rfind('|') + 1), "0") << "no place on the keyboard: " << line;
    }
  }

  // Tab until the reader's focus is on `name` in the partner's page (the page's own objects, which the
  // page marks focused with its document); false when a few Tabs never reach it. Tabbing starts once the
  // reader is on the screen's title, as a person's first Tab comes after hearing it (the title's focus
  // may wait for the page's reading, while the reader is still on the back button the first Tab goes to).
  bool tabIntoPageTo(const std::string& name) {
    std::string focused;
    if (!within([&] { return (focused = reader("focused")).rfind("heading|", 0) == 0; })) {
      ADD_FAILURE() << "the reader never came to the screen's title; the bus said " << focused;
      return false;
    }
    std::string path = focused;
    for (int i = 0; i < 8; ++i) {
      if (focused.find(name) != std::string::npos) return true;
      const std::string was = focused;
      xdotool("key --window " + window_ + " Tab");
      if (!within([&] { return !(focused = reader("focused")).empty() && focused != was; })) break;
      path += " > " + focused;
    }
    ADD_FAILURE() << "Tab never reached " << name << " in the page; the bus said " << path;
    return false;
  }

  // Runs the program's own lines (tap, type, expect, web-type...), each asked again within the fixture's
  // bound until what it acts on came; false at the first that never succeeds.
  bool steps(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      std::string answer;
      if (!within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; })) {
        ADD_FAILURE() << line << ": " << answer;
        return false;
      }
    }
    return true;
  }

  // Where each of `count` Tabs puts the ring (the control's label), with a reader on or not, on a fresh
  // window brought to a screen by `to`, the program's own lines, where the reader's focus starts on
  // `readerAt` (role|name; empty: anywhere).
  std::vector<std::string> tabsLandOn(bool readerOn, const std::vector<std::string>& to, int count,
                                      const std::string& readerAt = "") {
    std::vector<std::string> landed;
    setReaderOn(readerOn);
    if (!openWindow() || !expectOnScreen("青岚季盈 QL-1021") || !steps(to)) return landed;
    // With a reader, the screen is on the bus and its focus told before the first key.
    if (readerOn) {
      std::string focused;
      EXPECT_TRUE(within([&] {
        focused = reader("focused");
        return !focused.empty() && (readerAt.empty() || focused == readerAt);
      })) << focused;
    }
    std::string was;
    for (int i = 0; i < count; ++i) {
      xdotool("key --window " + window_ + " Tab");
      // The control the ring is on, once the key moved it.
      std::string focus;
      EXPECT_TRUE(within([&] {
        focus = control("focus");
        const std::size_t ring = focus.find(" ring ");
        return focus.rfind("ok ", 0) == 0 && ring != std::string::npos && focus.substr(ring) != was;
      })) << focus;
      was = focus.substr(std::min(focus.size(), focus.find(" ring ")));
      // The banner and the totals strip turn on their own: what they show as the ring comes (the banner's
      // page, "广告 2", "第2页"; which of the two totals) is the clock's, not the key's.
      std::string landedOn;
      for (const char c : was) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit || landedOn.empty() || landedOn.back() != '#') landedOn += digit ? '#' : c;
      }
      for (const char* total : {"为客户累计赚取的收益", "累计交易成功投资金额"})
        if (landedOn.find(total) != std::string::npos) landedOn = " ring the totals strip";
      landed.push_back(landedOn);
    }
    program_.reset();
    return landed;
  }

  std::string runtimeFolder_;
  std::string lastFocused_;
};

TEST_F(WindowAccessibilityProgramTest, AScreenReaderLogsInOverTheBusAndReadsTheAccountsName) {
  ASSERT_TRUE(openWindow());
  // The tab bar's tabs, with the first selected.
  const std::string home = waitForObject("page tab|精选|");
  EXPECT_NE(home.find("selected"), std::string::npos) << home;
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  const std::string phone = waitForObject("text|手机号|");
  ASSERT_FALSE(phone.empty());
  EXPECT_TRUE(treeHolds("password text|密码|")) << ::testing::PrintToString(tree());
  EXPECT_TRUE(treeHolds("push button|同意协议并登录|")) << ::testing::PrintToString(tree());

  // Set through the bus, the text goes in as typing does, and the entry then holds it.
  ASSERT_EQ(reader("set-text 手机号 13800000000"), "True");
  EXPECT_TRUE(within([&] { return reader("text 手机号") == "13800000000"; })) << reader("text 手机号");
  ASSERT_EQ(reader("set-text 密码 qinglan123"), "True");
  // The password's entry never gives its text: nothing of it anywhere on the bus.
  const std::string password = reader("text 密码");
  EXPECT_EQ(password.find_first_not_of("•"), std::string::npos) << password;
  for (const auto& line : tree()) EXPECT_EQ(line.find("qinglan123"), std::string::npos) << line;
  // What the reader focused is where the typing went.
  EXPECT_EQ(reader("focused"), "password text|密码");

  ASSERT_EQ(reader("press 同意协议并登录"), "True");
  EXPECT_FALSE(waitForObject("label|青岚用户8866").empty());
}

// A reader's key listener hears each key of a password typed as a key, never which: no key value, text or
// place on the keyboard of the characters; a key held with the reader's own modifier (Insert) is its
// command and is heard whole, and a key typed elsewhere is heard as it is.
TEST_F(WindowAccessibilityProgramTest, AKeyListenerHearsNoCharacterOfAPasswordAndTheReadersCommandsWhole) {
  ASSERT_TRUE(openWindow());
  // The window shows before its objects are on the bus.
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  ASSERT_FALSE(waitForObject("password text|密码|").empty());
  ASSERT_EQ(reader("activate 密码"), "True");
  ASSERT_TRUE(within([&] { return reader("focused") == "password text|密码"; })) << reader("focused");
  const auto heard = keysHeard(8, [&] {
    xdotool("type --window " + window_ + " s3cret");
    xdotool("key --window " + window_ + " Insert+h");
  });
  ASSERT_EQ(heard.size(), 8u) << ::testing::PrintToString(heard);
  expectNoCharacterOf("s3cret", std::vector<std::string>(heard.begin(), heard.begin() + 6));
  EXPECT_EQ(heard[7].substr(0, heard[7].rfind('|')), "104|h") << "the reader's command is heard whole";
}

// The same in a password field of the partner's live page, which the engine edits.
TEST_F(WindowAccessibilityProgramTest, AKeyListenerHearsNoCharacterOfAPagesPaymentPassword) {
  ASSERT_TRUE(openWindow("1", "webkit"));
  for (const char* line :
       {"tap 我", "expect 同意协议并登录", "tap 手机号", "type 13800000000", "tap 密码", "type qinglan123",
        "tap 同意协议并登录", "expect 青岚用户8866", "tap 取现", "expect 请输入取现金额",
        "tap 请输入取现金额", "type 100", "tap 确认取现", "expect 到账银行卡"}) {
    std::string answer;
    ASSERT_TRUE(within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; }))
        << line << ": " << answer;
  }
  // Past the screen's back and close buttons into the page, at its payment password.
  xdotool("key --delay 60 Tab Tab Tab");
  std::string focus;
  ASSERT_TRUE(within([&] {
    focus = control("focus");
    return focus.find(" page payPassword") != std::string::npos;
  })) << focus;
  const auto heard = keysHeard(6, [&] { xdotool("type --delay 60 246810"); });
  ASSERT_EQ(heard.size(), 6u) << ::testing::PrintToString(heard);
  expectNoCharacterOf("246810", heard);
}

TEST_F(WindowAccessibilityProgramTest, TheScreenIsOnTheBusOnlyWhileAReaderIsOn) {
  setReaderOn(false);
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(expectOnScreen("精选"));
  EXPECT_FALSE(treeHolds("page tab|")) << ::testing::PrintToString(tree());
  setReaderOn(true);
  EXPECT_FALSE(waitForObject("page tab|精选|").empty());
  setReaderOn(false);
  EXPECT_TRUE(within([&] { return !treeHolds("page tab|"); })) << ::testing::PrintToString(tree());
}

TEST_F(WindowAccessibilityProgramTest, AFieldsDelegateRulesHoldForTextSetOverTheBus) {
  ASSERT_TRUE(openWindow());
  waitForObject("page tab|我|");
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  waitForObject("text|手机号|");
  ASSERT_EQ(reader("set-text 手机号 138"), "True");
  EXPECT_TRUE(within([&] { return reader("text 手机号") == "138"; })) << reader("text 手机号");
  // A letter is refused as the phone pad refuses it when typed: nothing goes in, and the notice says so,
  // first on the bus as an alert.
  reader("insert 手机号 x");
  EXPECT_FALSE(waitForObject("alert|没有输入").empty());
  // While the notice stands, it alone is read; once answered, the field is there again, unchanged.
  EXPECT_TRUE(reader("text 手机号").empty());
  ASSERT_EQ(reader("press 好"), "True");
  EXPECT_TRUE(goneFromScreen("没有输入"));
  EXPECT_TRUE(within([&] { return reader("text 手机号") == "138"; })) << reader("text 手机号");
  // Inserted where the reader puts it: at the end.
  ASSERT_EQ(reader("insert 手机号 00"), "True");
  EXPECT_TRUE(within([&] { return reader("text 手机号") == "13800"; })) << reader("text 手机号");
}

TEST_F(WindowAccessibilityProgramTest, TheKeyboardAloneRechargesUpToThePartnersPageAndTheBusFollowsTheFocus) {
  ASSERT_TRUE(rememberLogin());
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  ASSERT_TRUE(tabTo("我"));
  xdotool("key --window " + window_ + " Return");
  // The account and its password are remembered: the login button alone is left to press.
  ASSERT_FALSE(waitForObject("push button|同意协议并登录|").empty());
  ASSERT_TRUE(tabTo("同意协议并登录"));
  xdotool("key --window " + window_ + " Return");
  ASSERT_FALSE(waitForObject("push button|充值|").empty());
  ASSERT_TRUE(tabTo("充值"));
  xdotool("key --window " + window_ + " Return");
  ASSERT_FALSE(waitForObject("text|充值金额|").empty());
  ASSERT_TRUE(tabTo("充值金额"));
  typeKeys("100");
  EXPECT_TRUE(within([&] { return reader("text 充值金额") == "100"; })) << reader("text 充值金额");
  ASSERT_TRUE(tabTo("确认"));
  xdotool("key --window " + window_ + " Return");
  // The partner's page is asked for with the amount.
  EXPECT_TRUE(within([&] {
    for (const auto& r : server_.requests())
      if (r.path == "/front/account/submitRechargeApp") return true;
    return false;
  }));
}

// Where the reader is after each kind of change: the bus's focus, role and name, once it says so.
TEST_F(WindowAccessibilityProgramTest, EachScreenChangeFocusesItsTitleAndAnAlertTakesTheFocusAndGivesItBack) {
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  const auto lines = tree();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("application|青岚贷|", 0), 0u) << lines.front();
  std::string focused;
  const auto focusBecomes = [&](const std::string& want) {
    return within([&] { return (focused = reader("focused")).rfind(want, 0) == 0; });
  };
  // A tab change.
  ASSERT_EQ(reader("press 投资"), "True");
  EXPECT_TRUE(focusBecomes("heading|")) << focused;
  // A screen presented over the tabs.
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  EXPECT_TRUE(focusBecomes("heading|登录")) << focused;
  // A passing message is said without taking the focus: Orca 43 says a new description of the object
  // it has the focus on, and nothing of an alert that appears unfocused.
  // The message shows for a moment only: heard as it comes, not looked for by asking again and again.
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "hear"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  ASSERT_EQ(reader("press " + quoted("同意协议并登录")), "True");
  EXPECT_TRUE(listener.waitForText("said|description|heading|请输入账号\n", 60)) << listener.outputSoFar();
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  EXPECT_EQ(listener.waitForExit(10), 0);
  // The title gets its own description back when the message went.
  EXPECT_TRUE(within([&] { return (focused = reader("focused-description")) == "heading|登录|"; }))
      << focused;
  // An error takes the focus with its text, and gives it back to where the reader was.
  ASSERT_EQ(reader("set-text 手机号 138"), "True");
  EXPECT_TRUE(focusBecomes("text|手机号")) << focused;
  reader("insert 手机号 x");
  EXPECT_TRUE(focusBecomes("alert|没有输入")) << focused;
  ASSERT_EQ(reader("press 好"), "True");
  EXPECT_TRUE(focusBecomes("text|手机号")) << focused;
  // A push; then its back arrow, which closes the login too, onto the account tab: a screen without a
  // title, whose first element has the focus.
  ASSERT_EQ(reader("press " + quoted("忘记密码?")), "True");
  EXPECT_TRUE(focusBecomes("heading|找回密码")) << focused;
  ASSERT_EQ(reader("press 返回"), "True");
  EXPECT_TRUE(focusBecomes("push button|头像")) << focused;
  // The keyboard is left where it was: the first Tab lands on that first control, as with no reader, where
  // the bus's focus stays; the next goes on from it, and is heard.
  lastFocused_ = focused;
  xdotool("key --window " + window_ + " Tab");
  std::string ring;
  EXPECT_TRUE(within([&] { return (ring = control("focus")).find(" ring 头像") != std::string::npos; }))
      << ring;
  EXPECT_EQ(reader("focused"), lastFocused_);
  xdotool("key --window " + window_ + " Tab");
  EXPECT_TRUE(within([&] { return !(focused = reader("focused")).empty() && focused != lastFocused_; }))
      << "the second Tab stayed on " << focused;
}

// A new screen's title is news once, as its focus: a text event of it before (it held the focus by the time
// a reader took the event) lets Orca take that focus silently and say nothing at the focus event.
TEST_F(WindowAccessibilityProgramTest, ANewScreensTitleSendsNoTextEventBeforeItsFocus) {
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  ASSERT_FALSE(waitForObject("push button|注册|").empty());
  std::istringstream heard(reader("press-heard 注册 注册"));
  std::vector<std::string> events;
  for (std::string line; std::getline(heard, line);) events.push_back(line);
  const auto focus = std::find(events.begin(), events.end(), "object:state-changed:focused|heading|注册");
  ASSERT_NE(focus, events.end()) << ::testing::PrintToString(events);
  for (auto it = events.begin(); it != focus; ++it)
    EXPECT_EQ(it->find("text-changed"), std::string::npos) << *it;
}

// A reader already running when the program starts hears where the focus is on the first screen: the
// bridge sends nothing until the registry has named it a listener, which comes after the first screen.
TEST_F(WindowAccessibilityProgramTest, AReaderListeningBeforeTheStartHearsTheFirstScreensFocus) {
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, "0", "first-focus"});
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  ASSERT_TRUE(openWindow());
  EXPECT_TRUE(listener.waitForText("focused|", 70)) << listener.outputSoFar();
}

// The same keys from a fresh start reach the same controls whether a reader is on or not: each of the first
// Tabs lands where it lands without one.
TEST_F(WindowAccessibilityProgramTest, TabsFromAFreshStartLandOnTheSameControlsWithAndWithoutAReader) {
  const auto withReader = tabsLandOn(true, {}, 4);
  const auto withoutReader = tabsLandOn(false, {}, 4);
  EXPECT_EQ(withReader.size(), 4u);
  EXPECT_EQ(withReader, withoutReader);
}

// A screen with no title (the account tab, logged in) starts the reader on its first button, and leaves the
// keyboard where it is: the same keys land on the same controls whether a reader is on or not.
TEST_F(WindowAccessibilityProgramTest, TabsOnAScreenWithNoTitleLandOnTheSameControlsWithAndWithoutAReader) {
  ASSERT_TRUE(rememberLogin());
  const std::vector<std::string> toAccount = {"tap 我", "tap 同意协议并登录", "expect 青岚用户8866"};
  const auto withReader = tabsLandOn(true, toAccount, 2, "push button|头像");
  const auto withoutReader = tabsLandOn(false, toAccount, 2);
  EXPECT_EQ(withReader.size(), 2u);
  EXPECT_EQ(withReader, withoutReader);
}

// A magnifier or a review by the pointer finds each object where it is drawn on the screen, and the
// frame as large as the window, wherever the window stands.
TEST_F(WindowAccessibilityProgramTest, ObjectsAreWhereTheyAreDrawnOnTheScreenAndTheFrameIsTheWindow) {
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {137, 61}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    xdotool("windowmove --sync " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    std::map<std::string, int> geometry;
    std::istringstream lines(support::commandOutput("xdotool getwindowgeometry --shell " + window_));
    for (std::string line; std::getline(lines, line);) {
      if (const auto eq = line.find('='); eq != std::string::npos)
        geometry[line.substr(0, eq)] = std::atoi(line.substr(eq + 1).c_str());
    }
    ASSERT_EQ(geometry["X"], x);
    const auto rect = [&](const std::string& command) {
      std::istringstream words(reader(command));
      std::array<int, 4> r{-1, -1, -1, -1};
      words >> r[0] >> r[1] >> r[2] >> r[3];
      return r;
    };
    EXPECT_EQ(rect("frame-extents"), (std::array<int, 4>{x, y, geometry["WIDTH"], geometry["HEIGHT"]}));
    int cx = 0, cy = 0;
    ASSERT_TRUE(where("我", cx, cy));
    const std::array<int, 4> tab = rect("extents " + quoted("我"));
    EXPECT_TRUE(tab[2] > 0 && tab[3] > 0 && tab[0] <= x + cx && x + cx < tab[0] + tab[2] &&
                tab[1] <= y + cy && y + cy < tab[1] + tab[3])
        << "drawn round " << x + cx << "," << y + cy << "; the bus says " << ::testing::PrintToString(tab);
  }
}

TEST_F(WindowAccessibilityProgramTest, ATabPressedOverTheBusLandsEveryTimeWhileTheBannerTurns) {
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  // The tabs are found once and pressed again and again, as a reader holds the object it reads, while the
  // home page's banner turns beneath.
  EXPECT_EQ(reader("alternate 50 投资 精选"), "100");
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  EXPECT_FALSE(waitForObject("text|手机号|").empty());
}

TEST_F(WindowAccessibilityProgramTest, ATextInsertedOverTheBusIsReportedAsThePieceInserted) {
  ASSERT_TRUE(openWindow());
  ASSERT_FALSE(waitForObject("page tab|我|").empty());
  ASSERT_EQ(reader("press " + quoted("我")), "True");
  ASSERT_FALSE(waitForObject("text|手机号|").empty());
  ASSERT_EQ(reader("set-text 手机号 138"), "True");
  ASSERT_TRUE(within([&] { return reader("text 手机号") == "138"; })) << reader("text 手机号");
  // Not the whole text taken away and put back: one insertion of what was typed, where it went.
  EXPECT_EQ(reader("inserts 手机号 00"), "object:text-changed:insert|3|00");
}

// The partner's page is read where it shows: the page's own tree, which its process publishes, hangs in
// the window's at the web view's place, and a control of the page reached from the application acts in
// the page as a person's would.
TEST_F(WindowAccessibilityProgramTest, ThePagesDocumentIsAChildOfTheWindowsTreeAndItsControlsAreReached) {
  ASSERT_TRUE(openWindow("1", "webkit"));
  // A line of the program's own is asked again, within the fixture's bound, until what it acts on came.
  const auto step = [&](const std::string& line) {
    std::string answer;
    const bool done = within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; });
    EXPECT_TRUE(done) << line << ": " << answer;
    return done;
  };
  for (const char* line :
       {"expect 青岚季盈 QL-1021", "tap 青岚季盈 QL-1021", "expect 立即投资", "wait 1.2", "tap 立即投资",
        "expect 同意协议并登录", "tap 手机号", "type 13800000000", "tap 密码", "type qinglan123",
        "tap 同意协议并登录", "wait 3", "tap 立即投资", "expect 个人可用余额:12580.50",
        "tap 起投金额100.00元", "type 1000", "tap 立即投资", "expect 确认投标"})
    ASSERT_TRUE(step(line));
  // Walked from the window's application: the page's document, and its password field and button.
  ASSERT_FALSE(waitForObject("document web|").empty());
  ASSERT_FALSE(waitForObject("password text|支付密码").empty());
  // Into the page by keys, past the screen's back and close buttons, each Tab heard (the focus on the bus
  // moves): the reader finds the page's field focused, and what is typed there goes to the page. The page
  // marks the document it is in focused too: the field is among what is focused.
  std::string focused = reader("focused");
  const auto tabHeard = [&] {
    const std::string was = focused;
    xdotool("key --window " + window_ + " Tab");
    return within([&] { return !(focused = reader("focused")).empty() && focused != was; });
  };
  for (int i = 0; i < 5 && focused.find("password text|支付密码") == std::string::npos; ++i)
    ASSERT_TRUE(tabHeard()) << "a Tab moved nothing from " << focused;
  ASSERT_NE(focused.find("password text|支付密码"), std::string::npos) << focused;
  xdotool("type --window " + window_ + " --delay 60 246810");
  // The page's next stop is its button, not a field it carries unseen.
  ASSERT_TRUE(tabHeard()) << "a Tab moved nothing from " << focused;
  EXPECT_NE(focused.find("push button|确认投标"), std::string::npos) << focused;
  ASSERT_EQ(reader("press 确认投标"), "True");
  std::vector<standin::RecordedRequest> posted;
  EXPECT_TRUE(within([&] {
    posted.clear();
    for (const auto& r : server_.requests())
      if (r.method == "POST" && r.path == "/front/invest/confirmInvestApp") posted.push_back(r);
    return !posted.empty();
  }));
  ASSERT_EQ(posted.size(), 1u) << "the page posted its form once";
  EXPECT_EQ(posted[0].formFields.at("payPassword"), "246810");
}

// A flat review or a say-all reads the partner's page only where the page's place says it shows and has
// a size: the place the page's own tree hangs in lies where the web view is drawn, below the screen's bar,
// across the picture, and says it shows.
TEST_F(WindowAccessibilityProgramTest, ThePagesPlaceIsWhereTheWebViewShowsAndSaysItShows) {
  ASSERT_TRUE(openWindow("1", "webkit"));
  ASSERT_TRUE(steps({"tap 我", "expect 同意协议并登录", "tap 手机号", "type 13800000000", "tap 密码",
                     "type qinglan123", "tap 同意协议并登录", "expect 青岚用户8866", "tap 充值",
                     "expect 个人可用金额:12580.50元", "tap 请输入金额(不低于50元)", "type 1500", "tap 确认",
                     "expect 确认充值"}));
  ASSERT_FALSE(waitForObject("document web|").empty());
  const auto rect = [](const std::string& words) {
    std::istringstream in(words);
    std::array<int, 4> r{-1, -1, -1, -1};
    in >> r[0] >> r[1] >> r[2] >> r[3];
    return r;
  };
  // Away from the screen's corner, so the window's place and the screen's differ.
  xdotool("windowmove --sync " + window_ + " 137 61");
  const std::array<int, 4> frame = rect(reader("frame-extents"));
  ASSERT_EQ(frame[0], 137);
  const std::array<int, 4> back = rect(reader("extents 返回"));
  const int barBottom = back[1] + back[3];
  std::string page;
  // The bus says where the page is once the window has moved.
  EXPECT_TRUE(within([&] {
    page = reader("page");
    return rect(page) == std::array<int, 4>{frame[0], barBottom, frame[2], frame[1] + frame[3] - barBottom};
  })) << "the window at "
      << ::testing::PrintToString(frame) << ", its bar ending at " << barBottom << "; the page's place says "
      << page;
  EXPECT_EQ(page.substr(page.find('|') + 1), "showing,visible") << page;
}

// A slider's number is its place among its values, so a reader that says a value only where its number
// moved (Orca 43) says each step the arrows take: the banner's dots, page after page.
TEST_F(WindowAccessibilityProgramTest, ASlidersNumberIsItsPlaceSoEachStepOfTheArrowsIsHeard) {
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(tabTo("广告"));
  // number|lowest|highest|words: on the k-th page the number is k - 1, from 0 to 2.
  const auto atPage = [](int index) {
    return std::to_string(index) + "|0|2|第" + std::to_string(index + 1) + "页，共3页";
  };
  std::string was = reader("value 广告");
  int index = std::atoi(was.c_str());
  EXPECT_EQ(was, atPage(index));
  for (int step = 0; step < 2; ++step) {
    const bool forward = index < 2;
    xdotool("key --window " + window_ + (forward ? " Right" : " Left"));
    std::string now;
    ASSERT_TRUE(within([&] { return (now = reader("value 广告")) != was; }))
        << "step " << step << ": " << was;
    index += forward ? 1 : -1;
    EXPECT_EQ(now, atPage(index)) << "the number moved with the words";
    was = now;
  }
}

// The calculator's incomes are told to a listener as the amount is typed, each with its caption and unit,
// and the field typed into stays the same object on the bus key after key.
TEST_F(WindowAccessibilityProgramTest, TheCalculatorsIncomesAreToldAsTheAmountIsTypedIntoTheSameField) {
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(steps({"tap 青岚季盈 QL-1021", "expect 立即投资", "wait 1", "tap 计算器", "expect 收益计算"}));
  ASSERT_FALSE(waitForObject("text|请输入理财金额|").empty()) << ::testing::PrintToString(tree());
  const std::string field = reader("path 请输入理财金额");
  ASSERT_FALSE(field.empty());
  support::ChildProcess listener({"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER,
                                  std::to_string(program_->pid()), "names-until", "合计本息 1"});
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  ASSERT_TRUE(steps({"tap 请输入理财金额", "type 1000"}));
  const std::string said = listener.output(70);
  EXPECT_EQ(listener.waitForExit(10), 0) << said;
  for (const char* figure : {"预期收益 ", "合计本息 1"}) {
    const std::string told = std::string("object:property-change:accessible-name|label|") + figure;
    const auto at = said.find(told);
    ASSERT_NE(at, std::string::npos) << figure << " told: " << said;
    const std::string name = said.substr(at, said.find('\n', at) - at);
    EXPECT_NE(name.find("元|"), std::string::npos) << "with its unit: " << name;
  }
  EXPECT_EQ(reader("path 请输入理财金额"), field) << "the field's object is kept, not made again per key";
}

// The calculator is an alert that holds a field. Its objects are the alert's own, the reader's focus goes
// into the field as it opens (said inside the alert), a deletion there is the field's own text event and
// none of the alert's, and the focus comes back to the opener, the same object, once it closes.
TEST_F(WindowAccessibilityProgramTest, TheCalculatorsFieldTakesTheFocusInsideItsAlertAndTellsItsOwnDeletion) {
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(steps({"tap 青岚季盈 QL-1021", "expect 立即投资", "wait 1"}));
  ASSERT_TRUE(tabTo("计算器"));
  const std::string opener = lastFocused_;
  const std::string openerObject = reader("path 计算器");
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "events"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  xdotool("key --window " + window_ + " Return");
  ASSERT_TRUE(expectOnScreen("收益计算"));
  ASSERT_TRUE(within([&] { return reader("focused") == "text|请输入理财金额"; })) << reader("focused");
  EXPECT_EQ(reader("parent 收益计算").rfind("alert|收益计算", 0), 0u) << ::testing::PrintToString(tree());
  const std::string alert = waitForObject("alert|");
  EXPECT_NE(alert.substr(alert.rfind('|')).find("收益计算"), std::string::npos) << alert;
  xdotool("key --window " + window_ + " --delay 100 1 0 0 0 BackSpace");
  EXPECT_TRUE(within([&] { return reader("text 请输入理财金额") == "100"; }))
      << reader("text 请输入理财金额");
  // The first Escape ends the editing, the second closes the calculator.
  xdotool("key --window " + window_ + " --delay 100 Escape Escape");
  ASSERT_TRUE(goneFromScreen("收益计算"));
  EXPECT_TRUE(within([&] { return reader("focused") == opener; })) << reader("focused");
  // The same object all along: Orca says the alert around the field only where the object its focus came
  // from still answers.
  EXPECT_EQ(reader("path 计算器"), openerObject);
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  EXPECT_EQ(listener.waitForExit(10), 0);
  std::vector<std::string> focuses;
  std::istringstream lines(listener.outputSoFar());
  bool fieldTyped = false;
  bool fieldDeleted = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("focus|", 0) == 0)
      focuses.push_back(line.substr(0, line.find('|', line.find('|', 6) + 1)));
    if (line.rfind("focus|text|请输入理财金额|", 0) == 0) {
      EXPECT_EQ(line.rfind("focus|text|请输入理财金额|alert|收益计算", 0), 0u)
          << "inside the alert: " << line;
    }
    if (line == "text|insert|text|请输入理财金额|1") fieldTyped = true;
    if (line == "text|delete|text|请输入理财金额|0") fieldDeleted = true;
    EXPECT_NE(line.rfind("text|insert|alert|", 0), 0u) << line;
    EXPECT_NE(line.rfind("text|delete|alert|", 0), 0u) << line;
  }
  EXPECT_TRUE(fieldTyped) << listener.outputSoFar();
  EXPECT_TRUE(fieldDeleted) << listener.outputSoFar();
  // A new listener is told again where the focus is: that news is the listener's, not the calculator's.
  if (!focuses.empty() && focuses.front() == "focus|" + opener) focuses.erase(focuses.begin());
  const std::vector<std::string> want = {"focus|text|请输入理财金额", "focus|" + opener};
  EXPECT_EQ(focuses, want) << listener.outputSoFar();
}

// The incomes beside the calculator's field change at each key: a reader in the field hears them as they
// change, together, once a change, with their captions and units, and nothing of them while the field is
// empty.
TEST_F(WindowAccessibilityProgramTest, TheCalculatorsIncomesAreHeardInItsFieldAsTheyChange) {
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(steps({"tap 青岚季盈 QL-1021", "expect 立即投资", "wait 1"}));
  ASSERT_TRUE(tabTo("计算器"));
  xdotool("key --window " + window_ + " Return");
  ASSERT_TRUE(expectOnScreen("收益计算"));
  ASSERT_TRUE(within([&] { return reader("focused") == "text|请输入理财金额"; })) << reader("focused");
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "hear"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  xdotool("key --window " + window_ + " --delay 100 1 0 0 0");
  EXPECT_TRUE(within([&] { return reader("text 请输入理财金额") == "1000"; }))
      << reader("text 请输入理财金额");
  // 12% a year for three months.
  ASSERT_TRUE(listener.waitForText("合计本息 1030.00元", 60)) << listener.outputSoFar();
  // Escape ends the editing, and the reader's focus is left on nothing: the field's own words are no news.
  xdotool("key --window " + window_ + " Escape");
  EXPECT_TRUE(within([&] { return reader("focused").empty(); })) << reader("focused");
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  EXPECT_EQ(listener.waitForExit(10), 0);
  std::vector<std::string> heard;
  std::istringstream lines(listener.outputSoFar());
  for (std::string line; std::getline(lines, line);)
    if (line.find("预期收益") != std::string::npos) heard.push_back(line);
  ASSERT_FALSE(heard.empty()) << listener.outputSoFar();
  for (const std::string& line : heard) {
    EXPECT_EQ(line.rfind("said|description|text|预期收益 ", 0), 0u) << "where the reader is: " << line;
    const auto total = line.find("元，合计本息 ");
    EXPECT_NE(total, std::string::npos) << "both, each with its unit: " << line;
    EXPECT_EQ(line.substr(line.size() - 3), "元") << line;
  }
  EXPECT_LE(heard.size(), 4u) << "once a key at most: " << listener.outputSoFar();
  EXPECT_EQ(listener.outputSoFar().find("said|description|text|单位：元"), std::string::npos)
      << listener.outputSoFar();
  EXPECT_EQ(heard.back(), "said|description|text|预期收益 30.00元，合计本息 1030.00元")
      << listener.outputSoFar();
}

// The partner's money pages say what is paid in rows of two texts side by side, which the engine leaves out
// of its tree unless the client marks them. A reader walking the window meets, in the page's order, its
// heading, each caption with its amount, and only then its buttons.
struct PageTextsCase {
  const char* name;
  std::vector<const char*> steps;  // from the home tab, logged out, to the page shown
  const char* heading;             // the page's own header
  std::vector<const char*> texts;  // in reading order
  const char* button;              // the page's first button
};

void PrintTo(const PageTextsCase& c, std::ostream* out) {
  *out << c.name;
}

class PageTextsTest : public WindowAccessibilityProgramTest,
                      public ::testing::WithParamInterface<PageTextsCase> {};

TEST_P(PageTextsTest, CaptionsAndAmountsAreReadInOrderBetweenThePagesHeadingAndItsButtons) {
  const PageTextsCase& c = GetParam();
  ASSERT_TRUE(openWindow("1", "webkit"));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  for (const char* line : c.steps) {
    std::string answer;
    ASSERT_TRUE(within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; }))
        << line << ": " << answer;
  }
  // Each line of the walk is role|name|states|text; a page's text is the last field.
  const auto textOf = [](const std::string& line) { return line.substr(line.rfind('|') + 1); };
  std::vector<std::string> lines;
  const bool read = within([&] {
    lines = tree();
    std::size_t from = 0;
    while (from < lines.size() && lines[from].rfind("document web|", 0) != 0) ++from;
    const auto next = [&](const std::function<bool(const std::string&)>& is) {
      while (from < lines.size() && !is(lines[from])) ++from;
      return from++ < lines.size();
    };
    if (!next([&](const std::string& l) { return textOf(l) == c.heading; })) return false;
    for (const char* text : c.texts)
      if (!next([&](const std::string& l) { return textOf(l) == text; })) return false;
    return next(
        [&](const std::string& l) { return l.rfind(std::string("push button|") + c.button + "|", 0) == 0; });
  });
  EXPECT_TRUE(read) << "the page's heading, its texts and its button, in this order: "
                    << ::testing::PrintToString(lines);
}

// A page that finished loading is read out once where the reader is, as a say-all reads a document as it
// loads: what is paid, in the page's order, heard without a key pressed.
TEST_P(PageTextsTest, ThePageIsReadOutOnceAsItLoads) {
  const PageTextsCase& c = GetParam();
  ASSERT_TRUE(openWindow("1", "webkit"));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "hear"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  for (const char* line : c.steps) {
    std::string answer;
    ASSERT_TRUE(within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; }))
        << line << ": " << answer;
  }
  std::string paid;
  for (const char* text : c.texts) paid += (paid.empty() ? "" : " ") + std::string(text);
  EXPECT_TRUE(listener.waitForText(paid, 60)) << listener.outputSoFar();
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  std::vector<std::string> said;
  std::istringstream lines(listener.outputSoFar());
  for (std::string line; std::getline(lines, line);)
    if (line.find(paid) != std::string::npos) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << listener.outputSoFar();
  // Said in the page's words, its button among them, and no password's characters.
  EXPECT_LT(said[0].find(c.heading + std::string(" ")), said[0].find(paid)) << said[0];
  EXPECT_NE(said[0].find(c.button), std::string::npos) << said[0];
  EXPECT_EQ(listener.waitForExit(10), 0);
}

// A page the warm engine has whole as its screen comes: the title's focus waits for the reading and
// carries it, so the title is still heard, once, and the page's words once, not again as news after it.
TEST_F(WindowAccessibilityProgramTest, APageWholeAsItsScreenComesIsReadOnceWithItsTitle) {
  ASSERT_TRUE(openWindow("1", "webkit"));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  const std::vector<std::string> toClaim = {"tap 我",
                                            "expect 同意协议并登录",
                                            "tap 手机号",
                                            "type 13800000000",
                                            "tap 密码",
                                            "type qinglan123",
                                            "tap 同意协议并登录",
                                            "expect 青岚用户8866",
                                            "tap 投资",
                                            "expect 投资项目",
                                            "tap 债权转让",
                                            "expect 青岚季盈 QL-0988 债权",
                                            "tap 青岚季盈 QL-0988 债权",
                                            "expect 立即抢拍",
                                            "wait 1.2",
                                            "tap 立即抢拍",
                                            "expect 确认购买",
                                            "tap 返回",
                                            "expect 立即抢拍",
                                            "wait 1.2"};
  for (const std::string& line : toClaim) {
    std::string answer;
    ASSERT_TRUE(within([&] { return (answer = control(line)).rfind("ok ", 0) == 0; }))
        << line << ": " << answer;
  }
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "hear"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  ASSERT_EQ(control("tap 立即抢拍").rfind("ok ", 0), 0u);
  const std::string paid = "转让价格 5,120.00 元 待收本金 5,000.00 元";
  EXPECT_TRUE(listener.waitForText(paid, 60)) << listener.outputSoFar();
  ASSERT_TRUE(expectOnScreen("确认购买"));
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  std::size_t titles = 0;
  std::size_t readings = 0;
  std::istringstream lines(listener.outputSoFar());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("said|focus|heading|债权购买|", 0) == 0) ++titles;
    if (line.find(paid) != std::string::npos) ++readings;
  }
  EXPECT_EQ(titles, 1u) << listener.outputSoFar();
  EXPECT_EQ(readings, 1u) << listener.outputSoFar();
  EXPECT_EQ(listener.waitForExit(10), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MoneyPages, PageTextsTest,
    ::testing::Values(PageTextsCase{"recharge",
                                    {"tap 我", "expect 同意协议并登录", "tap 手机号", "type 13800000000",
                                     "tap 密码", "type qinglan123", "tap 同意协议并登录",
                                     "expect 青岚用户8866", "tap 充值", "expect 个人可用金额:12580.50元",
                                     "tap 请输入金额(不低于50元)", "type 1500", "tap 确认", "expect 确认充值",
                                     "expect 1500 元"},
                                    "充值",
                                    {"充值金额", "1500 元", "可用余额", "12580.50 元"},
                                    "确认充值"},
                      PageTextsCase{"bid",
                                    {"tap 青岚季盈 QL-1021", "expect 立即投资", "wait 1.2", "tap 立即投资",
                                     "expect 同意协议并登录", "tap 手机号", "type 13800000000", "tap 密码",
                                     "type qinglan123", "tap 同意协议并登录", "wait 3", "tap 立即投资",
                                     "expect 个人可用余额:12580.50", "tap 起投金额100.00元", "type 1000",
                                     "tap 立即投资", "expect 确认投标"},
                                    "投标确认",
                                    {"投标金额", "1000 元", "起投金额", "100.00 元", "可投金额",
                                     "86,500.00 元", "可用余额", "12580.50 元"},
                                    "确认投标"}),
    [](const ::testing::TestParamInfo<PageTextsCase>& info) { return std::string(info.param.name); });

// What a reader hears of each money job's outcome and of a login: its text once, whichever way the screen
// leaves the partner's page (popped, dismissed, or the whole window replaced a moment later), with the
// reader's focus in the page when its button is pressed, as a person's is who tabbed there.
struct Outcome {
  const char* name;
  std::vector<std::vector<std::string>> before;  // the program's lines up to the job
  const char* button;                            // the page's, pressed with Enter; none: the login's
  const char* heard;
  const char* after;  // on screen once the job's screen left
};

// A failure names the case.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.name;
}

const std::vector<std::string> kLogIn = {"tap 我", "tap 同意协议并登录", "expect 青岚用户8866"};
const std::vector<std::string> kToBid = {"tap 精选",
                                         "expect 青岚季盈 QL-1021",
                                         "tap 青岚季盈 QL-1021",
                                         "expect 立即投资",
                                         "wait 1.2",
                                         "tap 立即投资",
                                         "expect 个人可用余额:12580.50",
                                         "tap 起投金额100.00元",
                                         "type 1000",
                                         "tap 立即投资",
                                         "expect 确认投标"};

const Outcome kOutcomes[] = {
    {"login", {{"tap 我", "expect 同意协议并登录"}}, nullptr, "已登录，青岚用户8866", "青岚用户8866"},
    {"recharge",
     {kLogIn,
      {"tap 充值", "tap 请输入金额(不低于50元)", "type 60", "tap 确认", "expect 确认充值",
       "web-type bank 工商银行"}},
     "push button|确认充值",
     "充值成功",
     "青岚用户8866"},
    {"withdrawal",
     {kLogIn,
      {"tap 取现", "tap 请输入取现金额", "type 100", "tap 确认取现", "expect 到账银行卡",
       "web-type payPassword 246810"}},
     "push button|确认取现",
     "取现成功",
     "青岚用户8866"},
    {"bid",
     {kLogIn, kToBid, {"web-type payPassword 246810"}},
     "push button|确认投标",
     "投标成功",
     "个人可用余额:12580.50"},
    {"refusedBid",
     {kLogIn, kToBid, {"web-type payPassword 111111"}},
     "push button|确认投标",
     "支付密码错误",
     "个人可用余额:12580.50"},
    {"claimPurchase",
     {kLogIn,
      {"tap 投资", "expect 投资项目", "tap 债权转让", "expect 青岚季盈 QL-0988 债权",
       "tap 青岚季盈 QL-0988 债权", "expect 立即抢拍", "wait 1.2", "tap 立即抢拍", "expect 确认购买"}},
     "push button|确认购买",
     "购买成功",
     "投资项目"},
};

class WindowAccessibilityOutcomeTest : public WindowAccessibilityProgramTest,
                                       public ::testing::WithParamInterface<Outcome> {};

TEST_P(WindowAccessibilityOutcomeTest, IsHeardOnce) {
  const Outcome& c = GetParam();
  ASSERT_TRUE(rememberLogin());
  ASSERT_TRUE(openWindow("1", c.button ? "webkit" : "headless"));
  for (const auto& part : c.before) {
    ASSERT_TRUE(steps(part));
  }
  if (c.button) {
    ASSERT_TRUE(tabIntoPageTo(c.button));
  }
  support::ChildProcess listener(
      {"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER, std::to_string(program_->pid()), "hear"},
      true);
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  if (c.button) {
    xdotool("key --window " + window_ + " Return");
  } else {
    ASSERT_TRUE(steps({"tap 同意协议并登录"}));
  }
  EXPECT_TRUE(listener.waitForText(c.heard, 60)) << listener.outputSoFar();
  EXPECT_TRUE(goneFromScreen(c.heard));
  EXPECT_TRUE(expectOnScreen(c.after));
  ASSERT_TRUE(listener.write("stop\n"));
  ASSERT_TRUE(listener.waitForText("stopped\n", 60)) << listener.outputSoFar();
  std::vector<std::string> said;
  std::istringstream lines(listener.outputSoFar());
  for (std::string line; std::getline(lines, line);)
    if (line.find(c.heard) != std::string::npos) said.push_back(line);
  EXPECT_EQ(said.size(), 1u) << listener.outputSoFar();
  EXPECT_EQ(listener.waitForExit(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WindowAccessibilityOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<Outcome>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
