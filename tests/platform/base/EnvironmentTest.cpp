#include "platform/base/Environment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"

namespace base {
namespace {

constexpr const char* kName = "QINGLAN_ENVIRONMENT_TEST";

struct EnvironmentRow {
  const char* name;
  const char* before;  // null: unset
  bool overwrite;
  bool anotherThread;
  const char* want;
  bool said;  // an error names the variable and the change is counted late
};

class EnvironmentTable : public ::testing::TestWithParam<EnvironmentRow> {};

// What the setter did in one row, as one line: returned value, read value, late changes, errors, whether
// the error names the variable, threads at the change.
std::string runRow(const EnvironmentRow& c) {
  if (c.before) {
    ::setenv(kName, c.before, 1);
  } else {
    ::unsetenv(kName);
  }
  std::vector<std::string> errors;
  setLogSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::error) errors.emplace_back(line);
  });
  std::promise<void> release;
  std::promise<void> started;
  std::optional<std::thread> other;
  if (c.anotherThread) {
    other.emplace([&, done = release.get_future()] {
      started.set_value();
      done.wait();
    });
    started.get_future().wait();
  }
  const std::size_t threads = threadCount();
  const std::size_t lateBefore = lateEnvironmentChanges();
  const bool changed = setEnvironment(kName, "new", c.overwrite);
  if (other) {
    release.set_value();
    other->join();
  }
  setLogSink({});
  const char* now = std::getenv(kName);
  const bool named = !errors.empty() && errors.front().find(kName) != std::string::npos;
  return std::to_string(changed) + " " + (now ? now : "(unset)") + " " +
         std::to_string(lateEnvironmentChanges() - lateBefore) + " " + std::to_string(errors.size()) + " " +
         std::to_string(named) + " " + std::to_string(threads);
}

// Each row runs in a child of this process: a fork holds the forking thread alone, whatever threads the
// program's earlier cases left running (a loader, a run loop's worker), so "alone" means alone.
TEST_P(EnvironmentTable, SetsAndSaysAChangeWhileAnotherThreadRuns) {
  const EnvironmentRow& c = GetParam();
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe[0]);
    const std::string line = runRow(c);
    const bool written = ::write(pipe[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string line;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    line.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line;
  const bool said = c.said;
  const std::string want = std::to_string(std::string(c.want) == "new") + " " + c.want + " " +
                           std::to_string(said ? 1 : 0) + " " + std::to_string(said ? 1 : 0) + " " +
                           std::to_string(said ? 1 : 0) + " " + std::to_string(c.anotherThread ? 2 : 1);
  EXPECT_EQ(line, want) << "changed, value, late changes, errors, error names it, threads";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentTable, ::testing::Values(
    //   name                     before  overwrite another  want   said
    EnvironmentRow{"UnsetAlone",            nullptr, true,    false,   "new", false},
    EnvironmentRow{"SetOverwrittenAlone",   "old",   true,    false,   "new", false},
    EnvironmentRow{"SetKeptAlone",          "old",   false,   false,   "old", false},
    EnvironmentRow{"UnsetBesideAThread",    nullptr, false,   true,    "new", true},
    EnvironmentRow{"SetOverwrittenBeside",  "old",   true,    true,    "new", true},
    // Nothing changes, so nothing is said: a kept value reads nothing another thread could see torn.
    EnvironmentRow{"SetKeptBesideAThread",  "old",   false,   true,    "old", false},
    EnvironmentRow{"SameValueBeside",       "new",   true,    true,    "new", false}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace base
