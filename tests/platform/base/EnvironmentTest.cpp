#include "platform/base/Environment.h"

#include <gtest/gtest.h>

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

TEST_P(EnvironmentTable, SetsAndSaysAChangeWhileAnotherThreadRuns) {
  const EnvironmentRow& c = GetParam();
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
  ASSERT_EQ(threadCount(), c.anotherThread ? 2u : 1u);
  const std::size_t lateBefore = lateEnvironmentChanges();
  EXPECT_TRUE(setEnvironment(kName, "new", c.overwrite) == (std::string(c.want) == "new"));
  if (other) {
    release.set_value();
    other->join();
  }
  setLogSink({});
  EXPECT_STREQ(std::getenv(kName), c.want);
  EXPECT_EQ(lateEnvironmentChanges() - lateBefore, c.said ? 1u : 0u);
  ASSERT_EQ(errors.size(), c.said ? 1u : 0u);
  if (c.said) {
    EXPECT_NE(errors.front().find(kName), std::string::npos) << errors.front();
  }
  ::unsetenv(kName);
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
