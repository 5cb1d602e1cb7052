#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "WindowProgramFixture.h"
#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"
#include "support/StandinSettings.h"
#include "support/WebEngineCache.h"

namespace {

// Polls `done` every tenth of a second; false after a minute, time for a failure to show on a loaded
// two-core machine.
template <class Done>
bool pollUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    usleep(100'000);
  }
  return done();
}

// The money pages walked through the real web engine: the window program runs the steps on
// `--web-engine webkit` against an in-process server whose partner pages are real forms.
class WebPagesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QINGLAN_HAS_WINDOW
    QINGLAN_SKIP_OR_FAIL_IN_CI("the window program is not built (QINGLAN_BUILD_WINDOW=OFF)");
#endif
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      QINGLAN_SKIP_OR_FAIL_IN_CI(
          "no display (DISPLAY is not set): run the web engine's tests under xvfb-run");
    folder_ = std::filesystem::temp_directory_path() /
              ("qinglan-pages-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    dataDir_ = folder_ / "data";
    ASSERT_TRUE(server_.start());
    support::writeStandinSettings(folder_ / "settings.json", server_.baseAddress());
  }

  void TearDown() override {
    server_.stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // The first launch (the guide), passed headless.
  void passGuide() {
    std::ofstream(folder_ / "first.txt") << "wait 0\n";
    support::ChildProcess guide({QINGLAN_PROGRAM, "--settings", (folder_ / "settings.json").string(),
                                 "--data-dir", dataDir_.string(), "--script",
                                 (folder_ / "first.txt").string()});
    guide.output(60);
    EXPECT_EQ(guide.waitForExit(30), 0);
  }

  // The window program on the real engine at one pixel a point, after a first launch passed the guide;
  // null, with the failure said, when it does not come to run.
  std::unique_ptr<support::ChildProcess> openWindow() {
    passGuide();
    std::vector<std::string> args = startedBy_;
    args.insert(args.end(), {QINGLAN_PROGRAM, "--window", "--control", "--scale", "1", "--web-engine",
                             "webkit", "--settings", (folder_ / "settings.json").string(), "--data-dir",
                             dataDir_.string(), "--shots", (folder_ / "shots").string()});
    auto program = std::make_unique<support::ChildProcess>(args, true);
    if (program->started() && program->waitForText("qinglan: running until stopped", 60)) return program;
    ADD_FAILURE() << "the window program did not come to run: " << program->outputSoFar();
    return nullptr;
  }

  // Sends `line` to the program. A line that failed for what it waits for or acts on not being on screen
  // yet (an `expect`, a tap on what has not come) did nothing, and is asked again until the test's bound
  // has passed: the program's own gives up after a few seconds, which a real page on a busy machine may
  // take. Whether it ended "ok", its failure said.
  static bool step(support::ChildProcess& program, const std::string& line) {
    std::string answer;
    const auto notThereYet = [&] {
      return answer.find("did not come on screen") != std::string::npos ||
             answer.find("no visible view shows") != std::string::npos;
    };
    const bool done = pollUntil([&] {
                        answer = program.control(line);
                        return answer.rfind("ok ", 0) == 0 || !notThereYet();
                      }) &&
                      answer.rfind("ok ", 0) == 0;
    if (!done) ADD_FAILURE() << line << ": " << answer << "\n" << program.outputSoFar();
    return done;
  }

  // Sends each line of `script` (see step) up to the first that fails; whether every one ended "ok".
  static bool steps(support::ChildProcess& program, const std::string& script) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && !step(program, line)) return false;
    }
    return true;
  }

  // Runs `script` in the window program (see steps), then closes the window; whether every line ended
  // "ok" and the program closed.
  bool play(const std::string& script) {
    auto program = openWindow();
    return program && steps(*program, script) && program->control("close").rfind("ok ", 0) == 0 &&
           program->waitForExit(30) == 0;
  }

  // From the home page through the login screen, the sample investor's number and password typed.
  static constexpr const char* kLogIn =
      "expect 青岚季盈 QL-1021\n"
      "tap 我\n"
      "expect 同意协议并登录\n"
      "tap 手机号\n"
      "type 13800000000\n"
      "tap 密码\n"
      "type qinglan123\n"
      "tap 同意协议并登录\n";

  std::size_t requestsFor(const std::string& opt) const {
    return server_.requestsWithOpt(opt).size();
  }

  // The forms the partner's pages posted to `path`.
  std::vector<standin::RecordedRequest> postsTo(const std::string& path) const {
    std::vector<standin::RecordedRequest> posts;
    for (const auto& r : server_.requests()) {
      if (r.method == "POST" && r.path == path) posts.push_back(r);
    }
    return posts;
  }

  // From the featured product to its bidding screen, logged in as the sample investor.
  static constexpr const char* kToBidding =
      "expect 青岚季盈 QL-1021\n"
      "tap 青岚季盈 QL-1021\n"
      "expect 立即投资\n"
      "wait 1.2\n"
      "tap 立即投资\n"
      "expect 同意协议并登录\n"
      "tap 手机号\n"
      "type 13800000000\n"
      "tap 密码\n"
      "type qinglan123\n"
      "tap 同意协议并登录\n"
      "wait 3\n"
      "tap 立即投资\n"
      "expect 个人可用余额:12580.50\n";
  // A recharge of 60 asked for from there, up to the partner's page.
  static constexpr const char* kToRechargeOfSixty =
      "tap 充值\n"
      "expect 个人可用金额:12580.50元\n"
      "tap 请输入金额(不低于50元)\n"
      "type 60\n"
      "tap 确认\n";
  // A bid of 1000 from there, to the partner's confirmation page.
  // Where the middle of the recharge page's pick list of banks lies in the window at one pixel a point:
  // the page starts under the navigation bar (64), and its header, its first card and the pick list's
  // caption (in lines of fixed height) come first.
  static constexpr int kPickListY = 64 + 223;
  static constexpr const char* kToBidConfirmation =
      "tap 起投金额100.00元\n"
      "type 1000\n"
      "tap 立即投资\n"
      "expect 确认投标\n";

  std::filesystem::path folder_;
  std::filesystem::path dataDir_;
  // What starts the window program (an environment, a filter), before it on the command line.
  std::vector<std::string> startedBy_;
  standin::Server server_;
};

TEST_F(WebPagesProgramTest, ARechargeOfSixtyOnThePartnersPageEndsInSuccessAndTheBalanceIsAskedAgain) {
  const std::size_t balanceAsked = requestsFor("4005");
  ASSERT_TRUE(play(std::string(kToBidding) + kToRechargeOfSixty +
                   "expect 确认充值\n"
                   "expect 60 元\n"
                   "shot recharge-page\n"
                   "web-type bank 工商银行\n"
                   "web-tap 确认充值\n"
                   "expect 充值成功\n"
                   "wait 2\n"
                   "expect 个人可用余额:12580.50\n"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "shots" / "recharge-page.png"));
  EXPECT_GT(requestsFor("4005"), balanceAsked + 1) << "the bidding screen asked for the balance again";
}

TEST_F(WebPagesProgramTest, ABidConfirmedWithThePaymentPasswordEndsInSuccess) {
  ASSERT_TRUE(play(std::string(kToBidding) + kToBidConfirmation +
                   "expect 1000 元\n"
                   "web-type payPassword 246810\n"
                   "web-tap 确认投标\n"
                   "expect 投标成功\n"));
  EXPECT_EQ(postsTo("/front/invest/confirmInvestApp").size(), 1u) << "the page posted its form once";
}

TEST_F(WebPagesProgramTest, ABidWithAWrongPaymentPasswordEndsOnTheFailureResult) {
  ASSERT_TRUE(play(std::string(kToBidding) + kToBidConfirmation +
                   "web-type payPassword 111111\n"
                   "web-tap 确认投标\n"
                   "expect 支付密码错误\n"));
}

TEST_F(WebPagesProgramTest, AnInvestorWithoutAnEscrowAccountOpensOneOnThePartnersForm) {
  ASSERT_TRUE(
      play("expect 青岚季盈 QL-1021\n"
           "tap 我\n"
           "expect 同意协议并登录\n"
           "tap 手机号\n"
           "type 13900000001\n"
           "tap 密码\n"
           "type qinglan123\n"
           "tap 同意协议并登录\n"
           "wait 3\n"
           "expect 新用户0001\n"
           "tap 充值\n"
           "expect 您暂未开通托管账户\n"
           "tap 去开通\n"
           "expect 确认开通\n"
           "web-type name 林青岚\n"
           "web-type idNumber 11010519491231002X\n"
           "web-type phone 13900000001\n"
           "web-type card 6222021001008866\n"
           "web-tap 确认开通\n"
           "expect 开户成功\n"));
  const auto posted = postsTo("/front/account/createAcct");
  ASSERT_EQ(posted.size(), 1u) << "the form was sent once, by the page itself";
  EXPECT_EQ(posted[0].formFields.at("name"), "林青岚");
  EXPECT_EQ(posted[0].formFields.at("idNumber"), "11010519491231002X");
  EXPECT_EQ(posted[0].formFields.at("card"), "6222021001008866");
}

TEST_F(WebPagesProgramTest, AnArticleShowsItsPicturesAndClearingTheCachesEmptiesTheEnginesCache) {
  // In the window, one command at a time, so the engine's cache can be watched between them.
  auto opened = openWindow();
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  ASSERT_TRUE(steps(program, std::string(kLogIn) +
                                 "wait 3\ntap 新闻动态\nexpect 青岚贷完成银行资金存管系统升级\n"
                                 "tap 青岚贷完成银行资金存管系统升级\nexpect 升级期间充值与提现均未受影响。\n"
                                 "expect 升级报告\n"));
  for (const char* picture : {"/upload/images/banner1.png", "/upload/images/report.png"}) {
    int served = 0;
    for (const auto& r : server_.requests()) served += r.path == picture && r.status == 200;
    EXPECT_GE(served, 1) << "the page asked for " << picture;
  }
  const auto cache = dataDir_ / "Caches" / "WebKit";
  ASSERT_TRUE(pollUntil([&] { return support::webEngineCacheRecords(cache) > 0; }))
      << "waited for the engine to keep pages in " << cache;

  ASSERT_TRUE(steps(program, "tap 返回\ntap 返回\ntap 设置\ntap 清除缓存\ntap 确定\n"));
  EXPECT_TRUE(pollUntil([&] { return support::webEngineCacheRecords(cache) == 0; }))
      << "waited for the engine's disk cache to empty; records left: "
      << support::webEngineCacheRecords(cache);
  // The engine's folder was emptied, not taken: the engine never made it again itself, open to all.
  struct stat folder {};
  ASSERT_EQ(::lstat(cache.c_str(), &folder), 0) << cache;
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

// An article opens on a screen whose ground is the bar's red behind a clear web view: from the tap until
// the page shows, the display never shows that red over the page's place.
TEST_F(WebPagesProgramTest, AnArticleOpensWithoutTheBarsRedOverItsPlace) {
  if (support::commandOutput("command -v xdotool").empty())
    QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed");
  auto opened = openWindow();
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  ASSERT_TRUE(steps(
      program,
      std::string(kLogIn) + "expect 青岚用户8866\ntap 新闻动态\nexpect 青岚贷完成银行资金存管系统升级\n"));
  const std::string window = support::windowShownBy(program.pid());
  ASSERT_FALSE(window.empty()) << "waited a minute for the window to show";
  std::map<std::string, std::string> geometry;
  std::istringstream lines(support::commandOutput("xdotool getwindowgeometry --shell " + window));
  for (std::string line; std::getline(lines, line);) {
    if (const auto eq = line.find('='); eq != std::string::npos)
      geometry[line.substr(0, eq)] = line.substr(eq + 1);
  }
  ASSERT_TRUE(geometry.count("X") && geometry.count("Y") && geometry.count("WIDTH"));
  // Below the bar (64 points at one pixel a point) to the window's foot.
  support::ChildProcess watch({"/usr/bin/python3", QINGLAN_SCREEN_COLOURS, geometry["X"], geometry["Y"],
                               geometry["WIDTH"], "80", "560", "191", "46", "46"},
                              true);
  ASSERT_TRUE(watch.waitForText("sampling", 60)) << watch.outputSoFar();
  ASSERT_TRUE(step(program, "tap 青岚贷完成银行资金存管系统升级"));
  ASSERT_TRUE(step(program, "expect 升级期间充值与提现均未受影响。"));
  ASSERT_TRUE(watch.write("stop\n"));
  // Its last line is whole once it has ended.
  const std::string said = watch.output(60);
  EXPECT_EQ(watch.waitForExit(30), 0) << said;
  int samples = 0, coloured = -1;
  ASSERT_EQ(std::sscanf(said.c_str() + said.find("samples"), "samples %d coloured %d", &samples, &coloured),
            2)
      << said;
  EXPECT_GT(samples, 1) << "the display was read while the page came";
  EXPECT_EQ(coloured, 0) << "readings of the page's place in the bar's red, of " << samples;
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

// In the window the recharge page's bank is chosen with the pointer: a click on the page's pick list
// opens its options over the page, and the one clicked is the one the page sends.
TEST_F(WebPagesProgramTest, InTheWindowTheBankChosenWithAClickOfThePointerEndsInSuccess) {
  if (support::commandOutput("command -v xdotool").empty())
    QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed");
  auto opened = openWindow();
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  const std::string window = support::windowShownBy(program.pid());
  ASSERT_FALSE(window.empty()) << "waited a minute for the window to show";
  const auto click = [&](int x, int y) {
    support::commandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                           std::to_string(y) + " click 1 2>&1");
  };
  // Asked again until a minute has passed: the program's own expectation gives up sooner.
  const auto shows = [&](const std::string& line) {
    std::string answer;
    return pollUntil([&] { return (answer = program.control(line)).rfind("ok ", 0) == 0; });
  };
  ASSERT_TRUE(
      steps(program, std::string(kToBidding) + kToRechargeOfSixty + "expect 确认充值\nexpect 60 元\n"));
  // A frame drawn after what came before: the live page is laid, shown or hidden by then as the screen
  // is now, so a click lands on what it aims at, not on a page still shown where a sheet now lies.
  const auto drawn = [&] {
    return program.control("frame " + (folder_ / "frame.png").string()).rfind("ok ", 0) == 0;
  };
  // The pick list lies under the page's header and its first card: at one pixel a point, where the
  // page's own layout puts it below the navigation bar.
  ASSERT_TRUE(drawn());
  click(160, kPickListY);
  ASSERT_TRUE(shows("where 工商银行")) << "the bank's pick list opened over the page\n"
                                       << program.outputSoFar();
  ASSERT_TRUE(drawn());
  const std::string at = program.control("where 工商银行");
  std::istringstream where(at.substr(at.find(" at ") + 4));
  double x = 0, y = 0;
  where >> x >> y;
  click(static_cast<int>(x), static_cast<int>(y));
  ASSERT_TRUE(shows("web-tap 确认充值")) << program.outputSoFar();
  EXPECT_TRUE(shows("expect 充值成功")) << program.outputSoFar();
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

// After `su` or `sudo -u` the runtime folder named in the environment is not the user's to use, and a
// data folder may lie deep: the engine's sockets still find a folder short enough, and the partner's
// page shows.
TEST_F(WebPagesProgramTest, AMoneyPageShowsFromADataFolderOfAHundredBytesWithoutAUsableRuntimeFolder) {
  const auto runtime = folder_ / "first-users-runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::all);
  const std::string deep = (folder_ / "d").string();
  dataDir_ = deep + "/" + std::string(100 - deep.size() - 1, 'd');
  ASSERT_EQ(dataDir_.native().size(), 100u);
  startedBy_ = {"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime.string()};
  EXPECT_TRUE(play(std::string(kToBidding) + kToRechargeOfSixty +
                   "expect 确认充值\n"
                   "expect 60 元\n"));
}

// Where the system refuses the namespaces the engine's sandbox is made of (user namespaces turned off, a
// container's filter), the money page says so in its place, the terminal says why, and the window stays:
// the screen's way back still leads back. Never without the sandbox: the switch that runs pages without
// one is the person's alone, so it is taken away here.
TEST_F(WebPagesProgramTest, WhereTheEnginesSandboxCannotBeMadeTheMoneyPageSaysSoAndTheWindowStays) {
  startedBy_ = {QINGLAN_NO_NEW_NAMESPACES, "/usr/bin/env", "-u", "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"};
  auto program = openWindow();
  ASSERT_TRUE(program);
  ASSERT_TRUE(steps(
      *program, std::string(kToBidding) + kToRechargeOfSixty +
                    "expect 网页无法显示：本机不能建立网页沙盒\ntap 返回\nexpect 个人可用金额:12580.50元\n"));
  EXPECT_EQ(program->control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program->waitForExit(30), 0) << program->outputSoFar();
  EXPECT_NE(program->outputSoFar().find("web engine: its sandbox cannot be made here ("), std::string::npos)
      << program->outputSoFar();
}

// With the keyboard alone: Tab moves from the page screen's back button into the partner's page, where
// the page's own order runs (its pick list, whose options open over the page as a sheet that holds the
// keys, then its buttons), and Escape left by the page presses the screen's back arrow.
class WebPagesByKeysTest : public WebPagesProgramTest {
 protected:
  void SetUp() override {
    WebPagesProgramTest::SetUp();
    if (IsSkipped()) return;
    if (support::commandOutput("command -v xdotool").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed");
  }

  // The window program on the page screen reached by `script`, its window focused; null on failure.
  std::unique_ptr<support::ChildProcess> openOnPage(const std::string& script) {
    auto program = openWindow();
    if (!program) return nullptr;
    window_ = support::windowShownBy(program->pid());
    if (window_.empty()) {
      ADD_FAILURE() << "waited a minute for the window to show";
      return nullptr;
    }
    support::commandOutput("xdotool windowfocus --sync " + window_ + " 2>&1");
    if (!steps(*program, script)) return nullptr;
    // A frame drawn after the page came: the page is live where it shows.
    if (program->control("frame " + (folder_ / "frame.png").string()).rfind("ok ", 0) != 0) return nullptr;
    return program;
  }

  static void keys(const std::string& names) {
    support::commandOutput("xdotool key --delay 60 " + names + " 2>&1");
  }

  // Asked again until a minute has passed: the program's own expectation gives up sooner.
  static bool shows(support::ChildProcess& program, const std::string& line) {
    return pollUntil([&] { return program.control(line).rfind("ok ", 0) == 0; });
  }

  // On a page that asks for the payment password: into the page past the screen's back and close
  // buttons, the password typed there, then the page's button that sends the form, pressed by Space (which
  // only a button takes: Return would send the form from anywhere in it). The stand-in sees the
  // form posted to `path` once, with the password typed, and the page ends in `success`.
  void payByKeys(support::ChildProcess& program, const std::string& path, const std::string& success) {
    keys("Tab Tab Tab");
    support::commandOutput("xdotool type --delay 60 246810 2>&1");
    keys("Tab space");
    EXPECT_TRUE(shows(program, "expect " + success)) << program.outputSoFar();
    const auto posted = postsTo(path);
    ASSERT_EQ(posted.size(), 1u) << "the page posted its form once";
    EXPECT_EQ(posted[0].formFields.at("payPassword"), "246810");
    EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
    EXPECT_EQ(program.waitForExit(30), 0);
  }

  std::string window_;
};

TEST_F(WebPagesByKeysTest, ARechargeIsCompletedOnThePartnersPageByKeysAlone) {
  auto opened = openOnPage(std::string(kToBidding) + kToRechargeOfSixty + "expect 确认充值\nexpect 60 元\n");
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  // The screen's back and close buttons, then the page's first control: its pick list, where the arrows
  // move from its prompt to 工商银行 and 建设银行; then the button that sends the form, by Space.
  keys("Tab Tab Tab Down Down Tab space");
  EXPECT_TRUE(shows(program, "expect 充值成功")) << program.outputSoFar();
  const auto posted = postsTo("/front/account/submitRechargeApp");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].formFields.at("bank"), "CCB") << "the bank chosen by keys";
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

// The payment password typed into the partner's page and its form sent, by keys (see payByKeys).
TEST_F(WebPagesByKeysTest, ABidIsConfirmedOnThePartnersPageByKeysAlone) {
  auto opened = openOnPage(std::string(kToBidding) + kToBidConfirmation);
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  payByKeys(program, "/front/invest/confirmInvestApp", "投标成功");
}

TEST_F(WebPagesByKeysTest, AWithdrawalIsCompletedOnThePartnersPageByKeysAlone) {
  auto opened = openOnPage(
      "expect 青岚季盈 QL-1021\ntap 我\nexpect 同意协议并登录\ntap 手机号\ntype 13800000000\ntap 密码\n"
      "type qinglan123\ntap 同意协议并登录\nexpect 青岚用户8866\ntap 取现\nexpect 请输入取现金额\n"
      "tap 请输入取现金额\ntype 100\ntap 确认取现\nexpect 到账银行卡\nexpect 100 元\n");
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  payByKeys(program, "/front/account/submitWithdrawalApp", "取现成功");
}

// Where the keyboard's focus is, as the control channel's `focus` answers it ("ring 返回", "page bank"),
// asked again until it is `expected` or a minute has passed (the page answers a Tab in its own time).
bool focusComesTo(support::ChildProcess& program, const std::string& expected, std::string& last) {
  return pollUntil([&] {
    last = program.control("focus");
    return last.rfind("ok ", 0) == 0 && last.substr(last.find(' ', 3) + 1) == expected;
  });
}

struct PageJob {
  const char* name;
  // The way to the page: from the featured product's bidding screen (see kToBidding), or from the start.
  bool fromBidding;
  const char* script;
  // The screen's controls before the page, then the page's own in its Tab order, as `focus` names them.
  std::vector<std::string> screen;
  std::vector<std::string> page;
};

// A live page holds no Tab: from the screen's first control, Tab comes round every stop (the screen's
// controls with the ring, the page's with the engine's) back to it, and Shift+Tab the other way, so the
// keys are the screen's again past either end of the page. A page with no control of its own is no stop.
class WebPageTabRoundTest : public WebPagesByKeysTest, public ::testing::WithParamInterface<PageJob> {};

TEST_P(WebPageTabRoundTest, TabAndShiftTabComeRoundThePageBackToTheScreensFirstControl) {
  const PageJob& job = GetParam();
  auto opened = openOnPage((job.fromBidding ? std::string(kToBidding) : std::string()) + job.script);
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  std::vector<std::string> stops;
  for (const auto& control : job.screen) stops.push_back("ring " + control);
  for (const auto& control : job.page) stops.push_back("page " + control);
  std::string last;
  const auto at = [&](const std::string& key, const std::string& expected) {
    keys(key);
    EXPECT_TRUE(focusComesTo(program, expected, last)) << key << ": " << last << " instead of " << expected;
  };
  at("Tab", stops.front());
  for (std::size_t i = 1; i <= stops.size(); ++i) at("Tab", stops[i % stops.size()]);
  for (std::size_t i = stops.size(); i-- > 0;) at("shift+Tab", stops[i]);
  // Into the page once more and out before its first control.
  for (std::size_t i = 1; i < job.screen.size() + (job.page.empty() ? 0 : 1); ++i) at("Tab", stops[i]);
  if (!job.page.empty()) at("shift+Tab", stops[job.screen.size() - 1]);
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WebPageTabRoundTest,
    ::testing::Values(
        PageJob{"Recharge",
                true,
                "tap 充值\nexpect 个人可用金额:12580.50元\ntap 请输入金额(不低于50元)\ntype 60\ntap 确认\n"
                "expect 确认充值\nexpect 60 元\n",
                {"返回", "关闭"},
                {"bank", "确认充值", "取消"}},
        PageJob{"Bid",
                true,
                "tap 起投金额100.00元\ntype 1000\ntap 立即投资\nexpect 确认投标\n",
                {"返回", "关闭"},
                {"payPassword", "确认投标", "取消"}},
        PageJob{
            "Withdrawal",
            false,
            "expect 青岚季盈 QL-1021\ntap 我\nexpect 同意协议并登录\ntap 手机号\ntype 13800000000\ntap 密码\n"
            "type qinglan123\ntap 同意协议并登录\nexpect 青岚用户8866\ntap 取现\nexpect 请输入取现金额\n"
            "tap 请输入取现金额\ntype 100\ntap 确认取现\nexpect 到账银行卡\n",
            {"返回", "关闭"},
            {"payPassword", "确认取现", "取消"}},
        PageJob{
            "Article",
            false,
            "expect 青岚季盈 QL-1021\ntap 我\nexpect 同意协议并登录\ntap 手机号\ntype 13800000000\ntap 密码\n"
            "type qinglan123\ntap 同意协议并登录\nwait 3\ntap 新闻动态\nexpect "
            "青岚贷完成银行资金存管系统升级\n"
            "tap 青岚贷完成银行资金存管系统升级\nexpect 升级期间充值与提现均未受影响。\n",
            {"返回"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebPagesByKeysTest, EscapeOnABidsPageLeavesItForTheBiddingScreen) {
  auto opened = openOnPage(std::string(kToBidding) + kToBidConfirmation);
  ASSERT_TRUE(opened);
  support::ChildProcess& program = *opened;
  // Into the page, to its payment password, typed there; then Escape, which the page leaves.
  keys("Tab Tab Tab");
  support::commandOutput("xdotool type --delay 60 246810 2>&1");
  keys("Escape");
  EXPECT_TRUE(shows(program, "expect 个人可用余额:12580.50")) << "the bidding screen is back\n"
                                                              << program.outputSoFar();
  EXPECT_TRUE(postsTo("/front/invest/confirmInvestApp").empty()) << "nothing was sent";
  EXPECT_EQ(program.control("close").rfind("ok ", 0), 0u);
  EXPECT_EQ(program.waitForExit(30), 0);
}

}  // namespace
