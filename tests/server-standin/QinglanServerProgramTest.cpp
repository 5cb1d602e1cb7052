#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "server-standin/StandinTestClient.h"

extern char** environ;

namespace {

// The server program as a child process, its standard output on a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), QINGLAN_SERVER_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }

  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The first line of standard output, or "" when none comes in time.
  std::string firstLine(double timeoutSeconds) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
  }

  // The exit status, or -1 when the program does not end in time.
  int waitForExit(double timeoutSeconds) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    pollfd p{pidfd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(timeoutSeconds * 1000));
    close(pidfd);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int stopWith(int signal, double timeoutSeconds) {
    kill(pid_, signal);
    return waitForExit(timeoutSeconds);
  }

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

TEST(QinglanServerProgram, ServesWithTheSettingsFileKeysAndEndsOnTerm) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("standin-program-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "fixtures");
  std::ofstream(folder / "settings.json") << R"({
    "api_base_address": "http://127.0.0.1:1", "signing_key": "ProgramKey123456",
    "field_encryption_key": "ProgramField1234", "token_partner_id": "424242", "token_app_key": "13572468",
    "reachability_host": "127.0.0.1", "service_hotline": "400-000-0000", "push_api_key": "p",
    "wechat_app_id": "w", "wechat_app_secret": "s", "qq_app_id": "q", "qq_app_key": "k", "share_app_key": "a"})";

  Program program({"--port", "0", "--settings", (folder / "settings.json").string(), "--fixtures",
                   (folder / "fixtures").string()});
  ASSERT_TRUE(program.started());
  const std::string line = program.firstLine(10);
  const std::string prefix = "qinglan-server listening on http://127.0.0.1:";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
  const std::string base = line.substr(prefix.size() - std::string("http://127.0.0.1:").size());

  const auto query = standintest::signedQuery(standintest::completed({{"OPT", "9000"},
                                                                      {"partner_id", "424242"},
                                                                      {"app_key", "13572468"},
                                                                      {"scope", "suq-gch-qajqbwl"},
                                                                      {"device_id", "ABCDEFGHIJKLMNOP"},
                                                                      {"device_type", "2"},
                                                                      {"device_screen", "375*667"}}),
                                              "ProgramKey123456");
  const Json answer = standintest::get(base + "/app/services/v2?" + query).json();
  EXPECT_EQ(answer.value("error", -1), 0) << answer.dump();

  EXPECT_EQ(program.stopWith(SIGTERM, 10), 0);
  std::filesystem::remove_all(folder);
}

TEST(QinglanServerProgram, RefusesUnknownOptionsAndBadSettings) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--port", "http"}, {"--settings", "/nonexistent/settings.json"}}) {
    Program program(args);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(10), 2) << args[0];
  }
}

}  // namespace
