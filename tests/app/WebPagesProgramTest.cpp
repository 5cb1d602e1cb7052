#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server-standin/Server.h"
#include "support/ChildProcess.h"
#include "support/StandinSettings.h"
#include "support/WebEngineCache.h"

namespace {

// The money pages walked through the real web engine: the program runs a script with
// `--web-engine webkit` against an in-process server whose partner pages are real forms.
class WebPagesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QINGLAN_HAS_WINDOW
    GTEST_SKIP() << "the window program is not built (QINGLAN_BUILD_WINDOW=OFF)";
#endif
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no display (DISPLAY is not set): run the web engine's tests under xvfb-run";
    folder_ = std::filesystem::temp_directory_path() /
              ("qinglan-pages-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(server_.start());
    support::writeStandinSettings(folder_ / "settings.json", server_.baseAddress());
  }

  void TearDown() override {
    server_.stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  struct Run {
    int code;
    std::string output;
  };
  // The first launch (the guide) is passed headless; the script runs on the next one.
  Run play(const std::string& script) {
    std::ofstream(folder_ / "first.txt") << "wait 0\n";
    std::ofstream(folder_ / "script.txt") << script;
    const std::vector<std::string> base = {QINGLAN_PROGRAM, "--settings",
                                           (folder_ / "settings.json").string(), "--data-dir",
                                           (folder_ / "data").string()};
    auto first = base;
    first.insert(first.end(), {"--script", (folder_ / "first.txt").string()});
    support::ChildProcess guide(first);
    guide.output(60);
    EXPECT_EQ(guide.waitForExit(30), 0);
    auto args = base;
    args.insert(args.end(), {"--web-engine", "webkit", "--script", (folder_ / "script.txt").string(),
                             "--shots", (folder_ / "shots").string()});
    support::ChildProcess program(args);
    std::string output = program.output(170);
    return {program.waitForExit(30), output};
  }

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
  // A bid of 1000 from there, to the partner's confirmation page.
  static constexpr const char* kToBidConfirmation =
      "tap 起投金额100.00元\n"
      "type 1000\n"
      "tap 立即投资\n"
      "expect 确认投标\n";

  std::filesystem::path folder_;
  standin::Server server_;
};

TEST_F(WebPagesProgramTest, ARechargeOfSixtyOnThePartnersPageEndsInSuccessAndTheBalanceIsAskedAgain) {
  const std::size_t balanceAsked = requestsFor("4005");
  auto run = play(std::string(kToBidding) +
                  "tap 充值\n"
                  "expect 个人可用金额:12580.50元\n"
                  "tap 请输入金额(不低于50元)\n"
                  "type 60\n"
                  "tap 确认\n"
                  "expect 确认充值\n"
                  "expect 60 元\n"
                  "shot recharge-page\n"
                  "web-type bank 工商银行\n"
                  "web-tap 确认充值\n"
                  "expect 充值成功\n"
                  "wait 2\n"
                  "expect 个人可用余额:12580.50\n");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "shots" / "recharge-page.png"));
  EXPECT_GT(requestsFor("4005"), balanceAsked + 1) << "the bidding screen asked for the balance again";
}

TEST_F(WebPagesProgramTest, ABidConfirmedWithThePaymentPasswordEndsInSuccess) {
  auto run = play(std::string(kToBidding) + kToBidConfirmation +
                  "expect 1000 元\n"
                  "web-type payPassword 246810\n"
                  "web-tap 确认投标\n"
                  "expect 投标成功\n");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(postsTo("/front/invest/confirmInvestApp").size(), 1u) << "the page posted its form once";
}

TEST_F(WebPagesProgramTest, ABidWithAWrongPaymentPasswordEndsOnTheFailureResult) {
  auto run = play(std::string(kToBidding) + kToBidConfirmation +
                  "web-type payPassword 111111\n"
                  "web-tap 确认投标\n"
                  "expect 支付密码错误\n");
  EXPECT_EQ(run.code, 0) << run.output;
}

TEST_F(WebPagesProgramTest, AnInvestorWithoutAnEscrowAccountOpensOneOnThePartnersForm) {
  auto run = play(
      "expect 青岚季盈 QL-1021\n"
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
      "expect 开户成功\n");
  ASSERT_EQ(run.code, 0) << run.output;
  const auto posted = postsTo("/front/account/createAcct");
  ASSERT_EQ(posted.size(), 1u) << "the form was sent once, by the page itself";
  EXPECT_EQ(posted[0].formFields.at("name"), "林青岚");
  EXPECT_EQ(posted[0].formFields.at("idNumber"), "11010519491231002X");
  EXPECT_EQ(posted[0].formFields.at("card"), "6222021001008866");
}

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

TEST_F(WebPagesProgramTest, AnArticleShowsItsPicturesAndClearingTheCachesEmptiesTheEnginesCache) {
  auto guide = play("wait 0\n");
  ASSERT_EQ(guide.code, 0) << guide.output;
  // In the window, one command at a time, so the engine's cache can be watched between them.
  support::ChildProcess program(
      {QINGLAN_PROGRAM, "--window", "--control", "--scale", "1", "--web-engine", "webkit", "--settings",
       (folder_ / "settings.json").string(), "--data-dir", (folder_ / "data").string()},
      true);
  ASSERT_TRUE(program.started() && program.waitForText("qinglan: running until stopped", 60))
      << program.outputSoFar();
  auto step = [&](const std::string& line) {
    const std::string answer = program.control(line);
    EXPECT_EQ(answer.rfind("ok ", 0), 0u) << line << ": " << answer;
    return answer.rfind("ok ", 0) == 0;
  };
  for (const char* line :
       {"expect 青岚季盈 QL-1021", "tap 我", "expect 同意协议并登录", "tap 手机号", "type 13800000000",
        "tap 密码", "type qinglan123", "tap 同意协议并登录", "wait 3", "tap 新闻动态",
        "expect 青岚贷完成银行资金存管系统升级", "tap 青岚贷完成银行资金存管系统升级",
        "expect 升级期间充值与提现均未受影响。", "expect 升级报告"}) {
    ASSERT_TRUE(step(line)) << program.outputSoFar();
  }
  for (const char* picture : {"/upload/images/banner1.png", "/upload/images/report.png"}) {
    int served = 0;
    for (const auto& r : server_.requests()) served += r.path == picture && r.status == 200;
    EXPECT_GE(served, 1) << "the page asked for " << picture;
  }
  const auto cache = folder_ / "data" / "Caches" / "WebKit";
  ASSERT_TRUE(pollUntil([&] { return support::webEngineCacheRecords(cache) > 0; }))
      << "waited for the engine to keep pages in " << cache;

  for (const char* line : {"tap 返回", "tap 返回", "tap 设置", "tap 清除缓存", "tap 确定"}) {
    ASSERT_TRUE(step(line)) << program.outputSoFar();
  }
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

}  // namespace
