#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace support {

// One of our programs as a child process, its standard output and error together on a pipe.
class ChildProcess {
 public:
  // `args` starts with the program's path. With `withInput`, its standard input is a pipe that `write`
  // feeds; otherwise it shares ours.
  explicit ChildProcess(std::vector<std::string> args, bool withInput = false) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    int input[2] = {-1, -1};
    if (withInput && pipe(input) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput) {
      posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
      posix_spawn_file_actions_addclose(&actions, input[1]);
    }
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (withInput) {
      close(input[0]);
      in_ = input[1];
    }
  }

  // Writes to the program's standard input (when it has the pipe); false when it cannot.
  bool write(const std::string& text) {
    if (in_ < 0) return false;
    return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Everything written so far (what the waits have read).
  const std::string& outputSoFar() const { return output_; }

  pid_t pid() const { return pid_; }

  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line of output, or "" when none comes in time.
  std::string firstLine(double timeoutSeconds) {
    readWhile([&] { return output_.find('\n') == std::string::npos; }, timeoutSeconds);
    return output_.substr(0, output_.find('\n'));
  }

  // Whether `text` appeared in the output within the time-out.
  bool waitForText(const std::string& text, double timeoutSeconds) {
    readWhile([&] { return output_.find(text) == std::string::npos; }, timeoutSeconds);
    return output_.find(text) != std::string::npos;
  }

  // Everything written until the program closed its output, or until the time-out.
  const std::string& output(double timeoutSeconds) {
    readWhile([] { return true; }, timeoutSeconds);
    return output_;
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

  // Sends a line to a program that reads commands on its input (`--control`) and waits for the answer;
  // returns the answer's line ("ok 3 ...", "failed 3: ..."), or "no answer to ..." after a minute.
  std::string control(const std::string& line) {
    const std::string number = std::to_string(++sent_);
    write(line + "\n");
    for (int round = 0; round < 300; ++round) {
      waitForText("\nok " + number, 0.2);
      for (const std::string& mark :
           {"\nok " + number + "\n", "\nok " + number + " ", "\nfailed " + number + ":"}) {
        if (auto at = output_.find(mark); at != std::string::npos) {
          return output_.substr(at + 1, output_.find('\n', at + 1) - at - 1);
        }
      }
    }
    return "no answer to " + line;
  }

 private:
  template <class Predicate>
  void readWhile(Predicate more, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!closed_ && more() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      output_.append(buffer, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  bool exited_ = false;
  bool closed_ = false;
  std::string output_;
  int sent_ = 0;
};

}  // namespace support
