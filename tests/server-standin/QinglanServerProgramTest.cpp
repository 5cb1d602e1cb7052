/*
 * Starts the built server program as a child process and checks it from outside: its first line of
 * output, its answers over HTTP and its exit code. The first test gives it a settings file of its
 * own and finds the port from the line it prints. The others cover bad arguments and the help
 * text, where the program must end by itself.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "core/api/NSStringEncryptDES.h"
#include "server-standin/StandinTestClient.h"
#include "support/ChildProcess.h"

namespace {

// The server program as a child process.
class Program : public support::ChildProcess {
 public:
  explicit Program(std::vector<std::string> args) : ChildProcess(withProgram(std::move(args))) {}

 private:
  // Static because it runs while the base class is still being constructed, when no member of this
  // object may be used yet. It puts the program's path in front, so tests list only the options.
  static std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), QINGLAN_SERVER_PROGRAM);
    return args;
  }
};

TEST(QinglanServerProgram, ServesWithTheSettingsFileKeysAndEndsOnTerm) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("standin-program-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "fixtures");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program starts and reads it.
  std::ofstream(folder / "settings.json") << R"({
    "api_base_address": "http://127.0.0.1:1", "signing_key": "ProgramKey123456",
    "field_encryption_key": "ProgramField1234", "token_partner_id": "424242", "token_app_key": "13572468",
    "reachability_host": "127.0.0.1", "service_hotline": "400-000-0000", "push_api_key": "p",
    "wechat_app_id": "w", "wechat_app_secret": "s", "qq_app_id": "q", "qq_app_key": "k", "share_app_key": "a"})";

  // Port 0 lets the system pick a free port, so the test cannot clash with a server already
  // running. The real number is known only from the line the program prints.
  Program program({"--port", "0", "--settings", (folder / "settings.json").string(), "--fixtures",
                   (folder / "fixtures").string()});
  ASSERT_TRUE(program.started());
  const std::string line = program.firstLine(10);
  const std::string prefix = "qinglan-server listening on http://127.0.0.1:";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
  const std::string base = line.substr(prefix.size() - std::string("http://127.0.0.1:").size());

  // The partner id, app key and signing key must match the settings file above; the answer then
  // shows that the program took them from there.
  const auto query = standintest::signedQuery(standintest::completed({{"OPT", "9000"},
                                                                      {"partner_id", "424242"},
                                                                      {"app_key", "13572468"},
                                                                      {"scope", "suq-gch-qajqbwl"},
                                                                      {"device_id", "ABCDEFGHIJKLMNOP"},
                                                                      {"device_type", "2"},
                                                                      {"device_screen", "375*667"}}),
                                              "ProgramKey123456");
  const Json answer = standintest::get(base + "/app/services/v2?" + query).json();
  // A missing "error" reads as -1, so an answer without it fails and is not taken for success.
  EXPECT_EQ(answer.value("error", -1), 0) << answer.dump();
  // The money pages decipher with the settings' field key, not the stand-in's default one.
  const auto page = standintest::get(base + "/front/account/submitRechargeApp?moneyEn=" +
                                     NSStringEncryptDES::encrypt3DESKey("60", "ProgramField1234") + "&id=1");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("60 元"), std::string::npos) << page.body;

  // The program has to catch the signal and end with 0; a process simply killed by it would not
  // exit normally. Only then is its folder removed.
  EXPECT_EQ(program.stopWith(SIGTERM, 10), 0);
  std::filesystem::remove_all(folder);
}

TEST(QinglanServerProgram, RefusesUnknownOptionsAndBadSettings) {
  // An unknown option, a port that is no number and a missing settings file all end the same way:
  // one line starting with the program's name, then exit code 2.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--port", "http"}, {"--settings", "/nonexistent/settings.json"}}) {
    Program program(args);
    ASSERT_TRUE(program.started());
    // Matches only at the very start of the line, so the rest of the message may vary.
    EXPECT_EQ(program.firstLine(10).rfind("qinglan-server: ", 0), 0u) << args[0];
    EXPECT_EQ(program.waitForExit(10), 2) << args[0];
  }
  Program bogus({"--bogus"});
  ASSERT_TRUE(bogus.started());
  EXPECT_EQ(bogus.firstLine(10), "qinglan-server: unknown option --bogus");
}

TEST(QinglanServerProgram, HelpPrintsTheUsageAndEndsWell) {
  // Both spellings print the usage and exit with 0, unlike the refused options above, which exit
  // with 2.
  for (const char* option : {"--help", "-h"}) {
    Program program({option});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.firstLine(10).rfind("usage: qinglan-server ", 0), 0u) << option;
    EXPECT_EQ(program.waitForExit(10), 0) << option;
  }
}

}  // namespace
