#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <thread>

#include "platform/store/StoreTestSupport.h"

namespace {

using store::DataFolderLock;
using storetest::modeOf;
using storetest::readBytes;
using storetest::TempDir;

TEST(DataFolderLock, TheRunsLockIsHeldByOneAndNamesItsProcessToTheNext) {
  TempDir dir;
  auto first = DataFolderLock::claimForRun(dir.path());
  ASSERT_TRUE(first.ok()) << first.error;
  const auto lockFile = dir.path() / DataFolderLock::kFileName;
  EXPECT_EQ(readBytes(lockFile), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(modeOf(lockFile), 0600u);

  // Another object of this process is refused as another process is.
  auto second = DataFolderLock::claimForRun(dir.path());
  EXPECT_FALSE(second.ok());
  ASSERT_TRUE(second.heldBy.has_value()) << second.error;
  EXPECT_EQ(*second.heldBy, ::getpid());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto claim = DataFolderLock::claimForRun(dir.path());
    ::_exit(!claim.ok() && claim.heldBy == ::getppid() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process sees the holder";

  first.lock.reset();
  auto third = DataFolderLock::claimForRun(dir.path());
  EXPECT_TRUE(third.ok()) << third.error;
}

TEST(DataFolderLock, ALockFileOfAnotherKindOrUserIsNotUsed) {
  struct Case {
    const char* what;
    std::function<bool(const std::filesystem::path& file)> put;
    std::string problem;
  };
  const Case cases[] = {
      {"a named pipe", [](auto& f) { return ::mkfifo(f.c_str(), 0600) == 0; }, " is not a regular file"},
      {"a folder", [](auto& f) { return std::filesystem::create_directory(f); },
       " cannot be opened: Is a directory"},
      {"a link",
       [](auto& f) {
         storetest::writeBytes(f.parent_path() / "elsewhere", "");
         std::filesystem::create_symlink(f.parent_path() / "elsewhere", f);
         return true;
       },
       " cannot be opened: "},
      {"another user's file",
       [](auto& f) {
         storetest::writeBytes(f, "");
         return storetest::giveToAnotherUser(f);
       },
       " belongs to another user (uid 65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    if (!c.put(file)) {
      std::cout << "skipped " << c.what << ": it needs the superuser to make\n";
      continue;
    }
    auto claim = DataFolderLock::claimForRun(dir.path());
    EXPECT_FALSE(claim.ok());
    EXPECT_FALSE(claim.heldBy.has_value());
    EXPECT_EQ(claim.error.rfind(file.string() + c.problem, 0), 0u) << claim.error;
    std::string error;
    EXPECT_EQ(DataFolderLock::lockForWriting(dir.path(), error), nullptr);
    EXPECT_EQ(error.rfind(file.string() + c.problem, 0), 0u) << error;
  }
}

// Which byte locks of the lock file another open file sees held: 0 the run's, 1 a writer's.
std::vector<bool> heldBytes(const std::filesystem::path& dir) {
  store::Fd fd(::open((dir / DataFolderLock::kFileName).c_str(), O_RDWR | O_CLOEXEC));
  std::vector<bool> held;
  for (off_t byte : {0, 1}) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    EXPECT_EQ(::fcntl(fd.get(), F_OFD_GETLK, &range), 0);
    held.push_back(range.l_type != F_UNLCK);
  }
  return held;
}

// A writer waits for the one before it, and the run's lock stands in the way of neither.
TEST(DataFolderLock, AWriterHoldsItsOwnByteUntilItIsDoneAndTheNextWriterThenTakesIt) {
  TempDir dir;
  auto run = DataFolderLock::claimForRun(dir.path());
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(heldBytes(dir.path()), (std::vector<bool>{true, false}));
  std::string error;
  auto first = DataFolderLock::lockForWriting(dir.path(), error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(heldBytes(dir.path()), (std::vector<bool>{true, true}));
  run.lock.reset();
  EXPECT_EQ(heldBytes(dir.path()), (std::vector<bool>{false, true}));

  std::atomic<bool> released{false};
  std::atomic<bool> tookItAfterTheRelease{false};
  std::thread second([&] {
    std::string secondError;
    auto lock = DataFolderLock::lockForWriting(dir.path(), secondError);
    tookItAfterTheRelease = lock != nullptr && released;
  });
  released = true;
  first.reset();
  second.join();
  EXPECT_TRUE(tookItAfterTheRelease);
  EXPECT_EQ(heldBytes(dir.path()), (std::vector<bool>{false, false}));
}

}  // namespace
