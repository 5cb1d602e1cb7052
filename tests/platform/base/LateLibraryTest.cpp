#include "platform/base/LateLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

// zlib: on every system this runs on, and small.
constexpr const char* kPresent = "libz.so.1";
using ZlibVersion = const char* (*)();

enum class Call { startLoading, wait };

// One case per row of the table in LateLibrary.h: the calls that bring the library to the row's state,
// then the row's call, then what wait() answers.
struct Row {
  const char* name;
  std::string soname;
  std::vector<std::string> functions;
  std::vector<Call> calls;
  bool ready;
  std::string problem;  // a part of problem() when not ready
};

class LateLibraryTable : public ::testing::TestWithParam<Row> {};

TEST_P(LateLibraryTable, AnswersAsTheRowSays) {
  const Row& row = GetParam();
  LateLibrary library(row.soname, row.functions);
  for (Call call : row.calls) {
    if (call == Call::startLoading) library.startLoading();
    if (call == Call::wait) library.wait();
  }
  ASSERT_EQ(library.wait(), row.ready) << library.problem();
  if (row.ready) {
    EXPECT_TRUE(library.problem().empty());
    auto version = library.as<ZlibVersion>(0);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1') << "the function found is the library's own";
    EXPECT_EQ(library.function(row.functions.size()), nullptr) << "past the functions asked for";
  } else {
    EXPECT_NE(library.problem().find(row.problem), std::string::npos) << library.problem();
    EXPECT_EQ(library.function(0), nullptr) << "no function is handed out of a library with a problem";
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, LateLibraryTable,
    ::testing::Values(
        // not started
        Row{"NotStartedStartLoading", kPresent, {"zlibVersion"}, {Call::startLoading}, true, ""},
        Row{"NotStartedWait", kPresent, {"zlibVersion"}, {}, true, ""},
        // loading (begun, not waited for)
        Row{"LoadingStartLoading",
            kPresent,
            {"zlibVersion"},
            {Call::startLoading, Call::startLoading},
            true,
            ""},
        Row{"LoadingWait", kPresent, {"zlibVersion", "deflate"}, {Call::startLoading}, true, ""},
        // ended: ready
        Row{"ReadyStartLoading", kPresent, {"zlibVersion"}, {Call::wait, Call::startLoading}, true, ""},
        Row{"ReadyWait", kPresent, {"zlibVersion"}, {Call::wait, Call::wait}, true, ""},
        // ended with a problem: a library that is not there, or one that lacks a function
        Row{"MissingLibraryStartLoading",
            "libqinglan-none.so.9",
            {"zlibVersion"},
            {Call::wait, Call::startLoading},
            false,
            "libqinglan-none.so.9"},
        Row{"MissingLibraryWait",
            "libqinglan-none.so.9",
            {"zlibVersion"},
            {Call::startLoading},
            false,
            "libqinglan-none.so.9"},
        Row{"MissingFunctionWait",
            kPresent,
            {"zlibVersion", "qinglan_no_such_function"},
            {Call::startLoading},
            false,
            "libz.so.1 has no qinglan_no_such_function"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// How many times the library at `path` is open: the loader keeps a count of opens per library and
// unloads it when its closes reach that count. Each round opens it once more without loading it and
// closes it twice, one open fewer a round, until it is no longer loaded. Unloads it.
int opensOf(const char* path) {
  constexpr int kBound = 64;
  int opens = 0;
  while (opens < kBound) {
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) break;
    ::dlclose(handle);
    ::dlclose(handle);
    ++opens;
  }
  return opens;
}

TEST(LateLibraryTest, ThreadsWaitingTogetherGetTheOneLoad) {
  using LoadedOn = long (*)();
  ASSERT_EQ(::dlopen(QINGLAN_PROBE_C, RTLD_NOW | RTLD_NOLOAD), nullptr) << "nothing else loads this probe";
  std::vector<long> seen(4);
  {
    LateLibrary library(QINGLAN_PROBE_C, {"qinglan_probe_loaded_on"});
    std::latch together(static_cast<std::ptrdiff_t>(seen.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&, i] {
        together.arrive_and_wait();
        seen[i] = library.wait() ? library.as<LoadedOn>(0)() : 0;
      });
    }
    for (auto& thread : threads) thread.join();
  }
  for (long loadedOn : seen) {
    ASSERT_NE(loadedOn, 0) << "every thread has the library";
    EXPECT_EQ(loadedOn, seen[0]) << "the one library's";
  }
  EXPECT_EQ(opensOf(QINGLAN_PROBE_C), 1) << "one load for the threads together";
}

// Loads begun together run on one thread, not the caller's, and every one ends: the program's wait for
// the loads begun returns with each ready.
TEST(LateLibraryTest, LoadsBegunTogetherRunOnOneThreadAndAllEnd) {
  using LoadedOn = long (*)();
  LateLibrary first(QINGLAN_PROBE_A, {"qinglan_probe_loaded_on"});
  LateLibrary second(QINGLAN_PROBE_B, {"qinglan_probe_loaded_on"});
  first.startLoading();
  second.startLoading();
  LateLibrary::waitForStarted();
  ASSERT_TRUE(first.wait()) << first.problem();
  ASSERT_TRUE(second.wait()) << second.problem();
  const long firstOn = first.as<LoadedOn>(0)();
  const long secondOn = second.as<LoadedOn>(0)();
  EXPECT_NE(firstOn, 0);
  EXPECT_EQ(firstOn, secondOn) << "one loader thread";
  EXPECT_NE(firstOn, ::syscall(SYS_gettid)) << "not the caller's";
}

}  // namespace
}  // namespace base
