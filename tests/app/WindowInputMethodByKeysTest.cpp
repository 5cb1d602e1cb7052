// Digits typed at a person's pace through a real input method (ibus with its pinyin engine, on a private
// session bus of the test's own), with the accessibility status on and off: what the field shows is what
// was typed, in the order it was typed.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "app/WindowProgramFixture.h"

namespace {

using support::trimmed;

struct Pace {
  int millisecondsAKey;
};

class WindowInputMethodByKeysTest : public support::WindowProgramFixture {
 protected:
  void SetUp() override {
    WindowProgramFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"dbus-daemon", "dbus-send", "ibus-daemon", "ibus"}) {
      if (support::commandOutput(std::string("command -v ") + tool).empty())
        QINGLAN_SKIP_OR_FAIL_IN_CI(tool << " is not installed (bash scripts/install-deps)");
    }
    // The engine keeps its settings in the input method's configuration, here one in memory.
    if (!std::filesystem::exists(kMemoryConfig))
      QINGLAN_SKIP_OR_FAIL_IN_CI("ibus has no configuration in memory at " << kMemoryConfig);
    if (!std::filesystem::exists("/usr/share/ibus/component/libpinyin.xml"))
      QINGLAN_SKIP_OR_FAIL_IN_CI("ibus-libpinyin is not installed (bash scripts/install-deps)");
    if (support::commandOutput("ls /usr/lib/*/gtk-4.0/*/immodules/libim-ibus.so 2>/dev/null").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("ibus-gtk4 is not installed (bash scripts/install-deps)");
    // Everything the bus, the input method and its engine write stays in the test's folder.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "GSETTINGS_BACKEND", "IBUS_ADDRESS"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // The runtime folder too: the accessibility bus puts its socket there, where a desktop's own would be.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      std::filesystem::create_directories(folder_ / name);
      setenv(name, (folder_ / name).c_str(), 1);
    }
    std::filesystem::permissions(folder_ / "XDG_RUNTIME_DIR", std::filesystem::perms::owner_all);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // The runtime folder is the test's own by now: the accessibility bus's socket goes there.
    ASSERT_TRUE(startAccessibilityBuses());

    // The input method's daemon at an address of the test's own, without its panel.
    const std::string address = "unix:path=" + (folder_ / "ibus").string();
    setenv("IBUS_ADDRESS", address.c_str(), 1);
    ibus_ = std::make_unique<support::ChildProcess>(std::vector<std::string>{
        trimmed(support::commandOutput("command -v ibus-daemon")), "--panel=disable",
        "--emoji-extension=disable", "--config=" + kMemoryConfig, "--cache=refresh", "--address=" + address});
    ASSERT_TRUE(ibus_->started());
    // Ready once it takes the engine a person who types Chinese chooses.
    bool engine = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!engine && std::chrono::steady_clock::now() < deadline) {
      engine =
          trimmed(support::commandOutput("ibus engine libpinyin >/dev/null 2>&1; ibus engine 2>/dev/null")) ==
          "libpinyin";
      if (!engine) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(engine) << "ibus never took the libpinyin engine: " << ibus_->outputSoFar();
    setenv("GTK_IM_MODULE", "ibus", 1);
  }

  void TearDown() override {
    program_.reset();
    // Asked to, the daemon ends its engine and configuration too; stopped, it would leave them behind.
    if (ibus_) {
      support::commandOutput("ibus exit >/dev/null 2>&1");
      if (ibus_->waitForExit(30) < 0) ibus_->stopWith(SIGTERM, 30);
    }
    ibus_.reset();
    WindowProgramFixture::TearDown();
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  }

  // Whether the window took the input method the desktop named: its module is loaded in the program.
  bool usesIbus() const {
    std::ifstream maps("/proc/" + std::to_string(program_->pid()) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libim-ibus.so") != std::string::npos;
  }

  // `times` runs of `digits` typed at each pace into the field being edited, emptied by Backspace before
  // each (it shows `placeholder` then). The runs that did not show the digits as typed, by pace.
  std::vector<std::string> typeRuns(const std::string& digits, const std::string& placeholder, int times) {
    std::vector<std::string> wrong;
    for (const Pace pace : {Pace{30}, Pace{60}, Pace{120}}) {
      for (int run = 0; run < times; ++run) {
        std::string backspaces;
        for (std::size_t i = 0; i < digits.size() + 2; ++i) backspaces += " BackSpace";
        xdotool("key --delay 5" + backspaces);
        if (!expectOnScreen(placeholder)) return {"the field was not emptied"};
        xdotool("type --delay " + std::to_string(pace.millisecondsAKey) + " " + digits);
        // Every key reached the program once xdotool returned; the input method answers each within
        // a few milliseconds, so a bound far beyond that tells a wrong order from a slow machine.
        if (!shownWithin(digits, std::chrono::seconds(20))) {
          wrong.push_back(std::to_string(pace.millisecondsAKey) + " ms a key, run " +
                          std::to_string(run + 1));
          // A few wrong runs say enough; the rest would only add their waits.
          if (wrong.size() >= 3) return wrong;
        }
      }
    }
    return wrong;
  }

  bool shownWithin(const std::string& text, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
      if (control("where " + text).rfind("ok ", 0) == 0) return true;
      control("wait 0.05");
    }
    return control("where " + text).rfind("ok ", 0) == 0;
  }

  // The phone field of the login screen, then the recharge amount once logged in: 20 runs at each pace.
  void typeIntoThePhoneAndTheAmount() {
    openLoginPhoneField();
    if (HasFatalFailure()) return;
    // Digits that differ, so any change of order shows.
    EXPECT_EQ(typeRuns("1395724", "手机号", kRuns), std::vector<std::string>{}) << "the phone field";
    EXPECT_TRUE(usesIbus()) << "the window did not take ibus as its input method";
    // Logged in through the control channel: the login itself is not what is tried here.
    xdotool(
        "key --delay 5 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
        "BackSpace BackSpace BackSpace BackSpace BackSpace");
    ASSERT_TRUE(expectOnScreen("手机号"));
    ASSERT_EQ(control("type 13800000000").rfind("ok ", 0), 0u);
    ASSERT_EQ(control("tap 密码").rfind("ok ", 0), 0u);
    ASSERT_EQ(control("type qinglan123").rfind("ok ", 0), 0u);
    click("同意协议并登录");
    ASSERT_TRUE(expectOnScreen("青岚用户8866"));
    click("充值");
    ASSERT_TRUE(expectOnScreen("个人可用金额:12580.50元"));
    click("请输入金额(不低于50元)");
    EXPECT_EQ(typeRuns("1528", "请输入金额(不低于50元)", kRuns), std::vector<std::string>{}) << "the amount";
  }

  static constexpr int kRuns = 20;
  static inline const std::string kMemoryConfig = "/usr/libexec/ibus-memconf";
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::unique_ptr<support::ChildProcess> ibus_;
};

// The keyboard's ring moved between the web screen's 返回 and 关闭 over the partner's live page, whose top
// edge their ring's halo reaches over (there the drawn screen covers the page), with ibus taking the keys:
// after each move the display shows what the window painted.
TEST_F(WindowInputMethodByKeysTest, RingMovesOverALivePageShowWhatWasPainted) {
  ASSERT_TRUE(rememberLogin());
  ASSERT_TRUE(openWindow("1.75", "webkit"));
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  for (const auto& [step, then] :
       std::vector<std::pair<std::string, std::string>>{{"tap 我", "同意协议并登录"},
                                                        {"tap 同意协议并登录", "青岚用户8866"},
                                                        {"tap 充值", "个人可用金额:12580.50元"},
                                                        {"tap 请输入金额(不低于50元)", ""},
                                                        {"type 100", ""},
                                                        {"tap 确认", "选择银行"}}) {
    ASSERT_EQ(control(step).rfind("ok ", 0), 0u) << step;
    if (!then.empty()) {
      ASSERT_TRUE(expectOnScreen(then));
    }
  }
  xdotool("windowfocus --sync " + window_);
  std::map<std::string, std::string> geometry;
  std::istringstream lines(support::commandOutput("xdotool getwindowgeometry --shell " + window_));
  for (std::string line; std::getline(lines, line);) {
    if (const auto eq = line.find('='); eq != std::string::npos)
      geometry[line.substr(0, eq)] = line.substr(eq + 1);
  }
  ASSERT_TRUE(geometry.count("X") && geometry.count("Y") && geometry.count("WIDTH") &&
              geometry.count("HEIGHT"));
  // The bar and a band of the page below it, in the window's pixels.
  const int rows = static_cast<int>((64 + 16) * 1.75);
  const auto frame = [&](int n) { return (folder_ / ("frame" + std::to_string(n) + ".png")).string(); };
  const auto fileText = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string shown;
  const auto showsFrame = [&](const std::string& path) {
    shown = trimmed(support::commandOutput(
        "/usr/bin/python3 " QINGLAN_SHOWN_PIXELS " " + geometry["X"] + " " + geometry["Y"] + " " +
        geometry["WIDTH"] + " " + geometry["HEIGHT"] + " " + path + " " + std::to_string(rows) + " 2>&1"));
    return shown.rfind("differing 0 ", 0) == 0;
  };
  ASSERT_EQ(control("frame " + frame(0)).rfind("ok ", 0), 0u);
  int moves = 0;
  for (const char* key : {"Tab", "Tab", "shift+Tab", "Tab", "shift+Tab", "Tab", "shift+Tab", "Tab",
                          "shift+Tab", "Tab", "shift+Tab", "Tab", "shift+Tab", "Tab"}) {
    ++moves;
    SCOPED_TRACE(std::string("move ") + std::to_string(moves) + ": " + key);
    xdotool("key --window " + window_ + " " + key);
    // The key has moved the ring once the window presents another picture.
    ASSERT_TRUE(within([&] {
      return control("frame " + frame(moves)).rfind("ok ", 0) == 0 &&
             fileText(frame(moves)) != fileText(frame(moves - 1));
    })) << "the ring did not move";
    // A picture shown stale stays so: a minute tells it from a slow display, and the first says enough.
    ASSERT_TRUE(within([&] { return showsFrame(frame(moves)); })) << shown;
  }
}

// Pinyin typed after each way the editing of the feedback box ends or moves and comes back: the key or
// click that brings it back reaches the input method once the box has its focus, so "wo" composes 我 and
// no raw letter goes in first.
TEST_F(WindowInputMethodByKeysTest, PinyinAfterTheEditingEndsAndComesBackComposesFromItsFirstLetter) {
  int boxX = 0, boxY = 0;
  openFeedbackBox();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(where("请输入你的宝贵意见", boxX, boxY));
  struct Case {
    const char* how;
    std::vector<std::string> between;  // xdotool keys, or "click" for a click in the box
  };
  for (const Case& c : std::vector<Case>{{"Enter", {"Return"}},
                                         {"Escape, then a click in the box", {"Escape", "click"}},
                                         {"Tab away and Shift+Tab back", {"Tab", "shift+Tab"}},
                                         {"a click in the box being edited", {"click"}}}) {
    SCOPED_TRACE(c.how);
    xdotool("key --delay 5 ctrl+a BackSpace");
    ASSERT_TRUE(expectOnScreen("请输入你的宝贵意见"));
    xdotool("type --delay 60 'nihao '");
    ASSERT_TRUE(expectOnScreen("你好"));
    for (const std::string& step : c.between) step == "click" ? clickAt(boxX, boxY) : xdotool("key " + step);
    xdotool("type --delay 60 'wo '");
    EXPECT_TRUE(shownWithin("你好我", std::chrono::seconds(30)))
        << "shown instead: " << control("where 你好w") << " / " << control("where 你好");
  }
  EXPECT_TRUE(usesIbus()) << "the window did not take ibus as its input method";
}

// Pinyin composed and committed in the feedback box while a reader listens, behind a long text: the
// reader hears the commit as one insertion of the characters at the end, and nothing of the letters
// composed; the box's object and its neighbours stay (no child comes or goes, no state changes).
TEST_F(WindowInputMethodByKeysTest, AReaderHearsACommitAsOneInsertionOfItsCharacters) {
  support::setScreenReaderStatus(true);
  openFeedbackBox();
  if (HasFatalFailure()) return;
  std::string before;
  for (int i = 0; i < 200; ++i) before += "1234567890";
  ASSERT_EQ(control("type " + before).rfind("ok ", 0), 0u);
  support::ChildProcess listener({"/usr/bin/python3", "-W", "ignore", QINGLAN_ATSPI_READER,
                                  std::to_string(program_->pid()), "heard", "你好"});
  ASSERT_TRUE(listener.waitForText("listening\n", 60)) << listener.outputSoFar();
  xdotool("type --delay 60 'nihao '");
  ASSERT_TRUE(shownWithin(before + "你好", std::chrono::seconds(30))) << control("where 你好");
  const std::string said = listener.output(70);
  ASSERT_EQ(listener.waitForExit(10), 0) << said;
  std::vector<std::string> texts;
  std::map<std::string, int> others;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line == "listening") continue;
    const std::string type = line.substr(0, line.find('|'));
    if (type.rfind("object:text-changed", 0) == 0) {
      texts.push_back(line);
    } else {
      ++others[type];
    }
  }
  EXPECT_EQ(texts, std::vector<std::string>{"object:text-changed:insert|2000|2|你好"});
  EXPECT_EQ(others, (std::map<std::string, int>{})) << said;
  EXPECT_TRUE(usesIbus()) << "the window did not take ibus as its input method";
}

TEST_F(WindowInputMethodByKeysTest, DigitsArriveAsTypedWithAScreenReaderOn) {
  support::setScreenReaderStatus(true);
  typeIntoThePhoneAndTheAmount();
}

TEST_F(WindowInputMethodByKeysTest, DigitsArriveAsTypedWithoutAScreenReader) {
  support::setScreenReaderStatus(false);
  typeIntoThePhoneAndTheAmount();
}

}  // namespace
