/*
 * Runs EngineSandbox::check against small shell scripts and checks both its answer and the reason
 * it gives. For a table row, the script, the flatpak file and the environment variable are set up
 * before the check is called, since those are its inputs. One further test feeds it long,
 * unprintable output, and the last runs the real bubblewrap in a forked child that may make no new
 * namespaces. The fixture clears the variable before and after a test, so no case inherits
 * another's setting.
 */
#include "platform/host/web/EngineSandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/NoNewNamespaces.h"
#include "support/Skip.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class EngineSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the process id keep two runs at the same time out of each other's
    // folder.
    folder_ = fs::temp_directory_path() / ("qinglan-sandbox-" + std::to_string(std::random_device{}()) + "-" +
                                           std::to_string(::getpid()));
    fs::create_directories(folder_);
    ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  }
  void TearDown() override {
    ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    // With an error code given, remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A stand-in for bubblewrap: a shell script with `body`.
  std::string program(const std::string& body) {
    const fs::path path = folder_ / "bwrap";
    // The stream is a temporary, closed at the end of this statement. Linux refuses to execute a
    // file still open for writing, so the script must be closed before the check starts it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // A file made by a stream has no execute permission, and without it the script could not be
    // started.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  fs::path folder_;
};

struct SandboxRow {
  const char* name;
  const char* body;       // null: no program at the path
  const char* turnedOff;  // WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS; null: unset
  bool flatpak;
  bool canRun;
  const char* why;  // a part of the reason
};

class EngineSandboxTable : public EngineSandboxTest, public ::testing::WithParamInterface<SandboxRow> {};

TEST_P(EngineSandboxTable, AnswersAsTheRowSays) {
  const SandboxRow& c = GetParam();
  // Without a body the path names a file that is never made, and the ProgramMissing row looks for
  // that file name in the reason.
  const std::string bubblewrap = c.body ? program(c.body) : (folder_ / "no-bwrap").string();
  const fs::path flatpakInfo = folder_ / "flatpak-info";
  // The path is passed to the check in every row; only whether a file exists there differs.
  if (c.flatpak) std::ofstream(flatpakInfo) << "[Application]\n";
  if (c.turnedOff) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", c.turnedOff, 1);
  const auto answer = EngineSandbox::check(bubblewrap.c_str(), flatpakInfo.c_str(), 1.0);
  EXPECT_EQ(answer.canRun, c.canRun) << answer.why;
  EXPECT_NE(answer.why.find(c.why), std::string::npos) << answer.why;
  // The search above accepts a reason with more text around the part, so a row that can run has
  // its whole reason compared.
  if (c.canRun) {
    EXPECT_EQ(answer.why, "");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, EngineSandboxTable, ::testing::Values(
    SandboxRow{"TurnedOffByThePerson", nullptr, "1", false, true, ""},
    SandboxRow{"TurnedOffOnlyByNotZero", nullptr, "0", false, false, "is missing"},
    SandboxRow{"InsideFlatpak", nullptr, nullptr, true, true, ""},
    SandboxRow{"ProgramMissing", nullptr, nullptr, false, false, "no-bwrap is missing"},
    SandboxRow{"ProgramEndsWell", "exit 0", nullptr, false, true, ""},
    SandboxRow{"ProgramRefuses",
         "echo 'bwrap: No permissions to create new namespace' >&2; echo second line >&2; exit 1",
         nullptr, false, false, "bwrap: No permissions to create new namespace"},
    SandboxRow{"ProgramSaysNothing", "exit 3", nullptr, false, false, "ended with status 3"},
    SandboxRow{"ProgramKilled", "kill -9 $$", nullptr, false, false, "ended by signal 9"},
    // Its children keep nothing open: exec replaces the script, so the kill reaches what waits.
    SandboxRow{"ProgramNeverEnds", "exec sleep 1000", nullptr, false, false, "did not end within"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST_F(EngineSandboxTest, AFirstLineOfControlCharactersAndAnyLengthIsBounded) {
  // The shell's printf turns \033 into an escape byte, and the 5000 x's follow with no newline, so
  // the first line is 5003 characters long. It must come back starting with "a?b" and cut to 300
  // at most. This goes to standard output, while the ProgramRefuses row writes to standard error,
  // so both must be read.
  const auto answer =
      EngineSandbox::check(program("printf 'a\\033b'; head -c 5000 /dev/zero | tr '\\0' x; exit 1").c_str(),
                           (folder_ / "none").c_str(), 1.0);
  EXPECT_FALSE(answer.canRun);
  EXPECT_EQ(answer.why.find('\033'), std::string::npos) << answer.why;
  EXPECT_LE(answer.why.size(), 300u);
  EXPECT_EQ(answer.why.rfind("a?b", 0), 0u) << answer.why;
}

// The real bubblewrap, where the system refuses new namespaces (a seccomp filter here, as a system that
// turned user namespaces off, or a container's filter): the check says so.
TEST_F(EngineSandboxTest, TheRealSandboxCannotBeMadeWhereNewNamespacesAreRefused) {
  if (::access(EngineSandbox::kBubblewrap, X_OK) != 0)
    QINGLAN_SKIP_OR_FAIL_IN_CI(EngineSandbox::kBubblewrap << " is missing (the bubblewrap package)");
  // The unfiltered check must succeed first, or a refusal in the child would prove nothing about
  // the filter.
  const auto free = EngineSandbox::check();
  if (!free.canRun)
    QINGLAN_SKIP_OR_FAIL_IN_CI("this machine cannot make the engine's sandbox at all: " << free.why);
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  // A seccomp filter cannot be taken off again, so it goes into a child and later tests keep their
  // namespaces.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(answer[0]);
    // 'f' stands unless the filter is installed; then the check's answer replaces it with 'y' or
    // 'n'.
    char said = 'f';
    if (support::forbidNewNamespaces()) said = EngineSandbox::check().canRun ? 'y' : 'n';
    [[maybe_unused]] auto written = ::write(answer[1], &said, 1);
    ::_exit(0);
  }
  ::close(answer[1]);
  char said = 0;
  // The parent has closed its own writing end, so if the child dies silently, read returns 0
  // instead of waiting forever.
  EXPECT_EQ(::read(answer[0], &said, 1), 1);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_NE(said, 'f') << "the filter could not be installed";
  EXPECT_EQ(said, 'n') << "the sandbox was said to be possible without new namespaces";
}

}  // namespace
}  // namespace host
