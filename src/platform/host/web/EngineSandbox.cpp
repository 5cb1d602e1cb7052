/*
 * Finds out whether bubblewrap can make its namespaces here by running it once around a program
 * that does nothing. The environment and file checks come first and can answer without starting a
 * child. The child's output and errors then share one pipe, whose closing marks its end. The exit
 * status decides the answer, and the text only supplies the reason.
 */
#include "platform/host/web/EngineSandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace host {

namespace {

// bubblewrap's first line of complaint, bounded: what it says is not ours to trust at any length.
std::string firstLine(std::string_view said) {
  constexpr std::size_t kMost = 300;
  said = said.substr(0, said.find('\n'));
  std::string line;
  // Characters below 0x20 (a tab too) and DEL become '?'; bytes with the high bit set pass
  // unchanged, which keeps UTF-8 letters.
  for (const char c : said.substr(0, kMost)) line += (c >= 0x20 && c != 0x7f) || (c & 0x80) ? c : '?';
  return line;
}

}  // namespace

const EngineSandbox::Answer& EngineSandbox::here() {
  // Initialised on the first call, which may block for the whole bound; calls from other threads
  // meanwhile wait for the same result.
  static const Answer answer = check();
  return answer;
}

EngineSandbox::Answer EngineSandbox::check(const char* bubblewrap, const char* flatpakInfo, double bound) {
  Answer answer;
  const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  if ((off && std::string_view(off) != "0") || ::access(flatpakInfo, F_OK) == 0) {
    answer.canRun = true;
    return answer;
  }
  if (::access(bubblewrap, X_OK) != 0) {
    answer.why = std::string("its program ") + bubblewrap + " is missing";
    return answer;
  }
  // The namespaces the engine asks for its page processes, around a program that does nothing.
  std::vector<std::string> args{bubblewrap,
                                "--die-with-parent",
                                "--unshare-pid",
                                "--unshare-uts",
                                "--unshare-net",
                                "--unshare-ipc",
                                "--ro-bind",
                                "/",
                                "/",
                                "--",
                                "/bin/true"};
  // These pointers reach into the strings of `args`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  // Close-on-exec drops both original ends in the child; only the copies made below on its output
  // and error stay open there.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    answer.why = std::string("it cannot be tried (") + std::strerror(errno) + ")";
    return answer;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, bubblewrap, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // posix_spawn returns the error number itself, so the reason comes from `spawned` and not from
  // errno.
  if (spawned != 0) {
    ::close(pipeFds[0]);
    answer.why =
        std::string("its program ") + bubblewrap + " cannot be started (" + std::strerror(spawned) + ")";
    return answer;
  }
  // Read until it closes its end (it has ended), within the bound.
  std::string said;
  // Fixed once, so neither output nor interrupted polls extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
  bool ended = false;
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 comes only once every write end is closed, which is why the parent closed its
    // own before this loop.
    if (n <= 0) {
      ended = true;
    } else if (said.size() < 4096) {
      // Output beyond this is still read but dropped, so the child cannot block on a full pipe.
      // The size is tested before appending: 4095 bytes held plus 512 read makes 4607 at most.
      said.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(pipeFds[0]);
  // The child has not been waited for yet, so its process number is still its own; the wait below
  // then reaps it.
  if (!ended) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first, or a child killed above would be reported as ended by a signal.
  if (!ended) {
    answer.why = std::string(bubblewrap) + " did not end within " + std::to_string(bound) + " seconds";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    answer.canRun = true;
  } else {
    const std::string line = firstLine(said);
    answer.why = !line.empty() ? line
                 : WIFSIGNALED(status)
                     ? std::string(bubblewrap) + " was ended by signal " + std::to_string(WTERMSIG(status))
                     : std::string(bubblewrap) + " ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return answer;
}

}  // namespace host
