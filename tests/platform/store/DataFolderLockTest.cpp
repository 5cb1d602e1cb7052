#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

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

  // Another object of this process is refused as another process is; this test program is no qinglan,
  // so its id is not named (a run of the program is named: see the program's tests).
  auto second = DataFolderLock::claimForRun(dir.path());
  EXPECT_FALSE(second.ok());
  EXPECT_TRUE(second.isHeld) << second.error;
  EXPECT_FALSE(second.heldBy.has_value());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto claim = DataFolderLock::claimForRun(dir.path());
    ::_exit(!claim.ok() && claim.isHeld && !claim.heldBy ? 0 : 1);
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
    EXPECT_FALSE(claim.isHeld);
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

// A read lock taken, as anyone who could open the file can, on the lock file as it is now.
store::Fd holdReadLock(const std::filesystem::path& file) {
  store::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  EXPECT_EQ(::fcntl(fd.get(), F_OFD_SETLK, &range), 0);
  return fd;
}

// Another user who could open the lock file once holds a read lock on it for good, and a second name of it
// would get the process id: such a file is replaced by a new owner-only one before the lock is taken.
TEST(DataFolderLock, ALockFileOthersCouldOpenOrWithASecondNameIsReplacedBeforeItIsLocked) {
  struct Case {
    const char* what;
    mode_t mode;
    bool linked;
  };
  const Case cases[] = {
      {"readable by others", 0644, false},
      {"readable by the group", 0640, false},
      {"owner-only but with a second name", 0600, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    const auto other = dir.path() / "precious";
    storetest::writeBytes(c.linked ? other : file, "kept\n");
    if (c.linked) std::filesystem::create_hard_link(other, file);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    store::Fd stale = holdReadLock(file);

    auto claim = DataFolderLock::claimForRun(dir.path());
    ASSERT_TRUE(claim.ok()) << claim.error;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file";
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(readBytes(file), std::to_string(::getpid()) + "\n");
    if (c.linked) EXPECT_EQ(readBytes(other), "kept\n") << "the other name's file is not written";
    std::string error;
    EXPECT_NE(DataFolderLock::lockForWriting(dir.path(), error), nullptr) << error;
  }
}

// Clients racing to replace an open lock file still let one in: each checks, holding its lock, that the
// name leads to the file it locked.
TEST(DataFolderLock, ClientsRacingTheReplacementOfALockFileLetOnlyOneIn) {
  constexpr int kClients = 6;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    storetest::writeBytes(file, "");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    int go[2], said[2], release[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(said), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kClients; ++i) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(go[1]);
        ::close(release[1]);
        char byte = 0;
        [[maybe_unused]] auto started = ::read(go[0], &byte, 1);
        auto claim = DataFolderLock::claimForRun(dir.path());
        byte = claim.ok() ? '1' : claim.isHeld ? '0' : 'e';
        [[maybe_unused]] auto told = ::write(said[1], &byte, 1);
        // Holds what it took until every client has tried.
        [[maybe_unused]] auto ended = ::read(release[0], &byte, 1);
        ::_exit(0);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(release[0]);
    ::close(said[1]);
    ::close(go[1]);  // all start at once
    std::string answers;
    char byte = 0;
    while (answers.size() < kClients && ::read(said[0], &byte, 1) == 1) answers += byte;
    ::close(release[1]);
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);
    ::close(said[0]);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '1'), 1) << answers;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '0'), kClients - 1) << answers;
  }
}

// The refusal names a process only when the file names one that is alive and a qinglan.
TEST(DataFolderLock, AHolderThatIsNoLiveQinglanIsNotNamed) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  struct Case {
    const char* what;
    pid_t written;
  };
  for (const Case c : {Case{"a run long gone", gone}, Case{"a live process of another program", ::getpid()},
                       Case{"nothing written", 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DataFolderLock::isLiveQinglan(c.written));
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    storetest::writeBytes(file, c.written > 0 ? std::to_string(c.written) + "\n" : "");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    store::Fd holder(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    ASSERT_EQ(::fcntl(holder.get(), F_OFD_SETLK, &range), 0);
    auto claim = DataFolderLock::claimForRun(dir.path());
    EXPECT_FALSE(claim.ok());
    EXPECT_TRUE(claim.isHeld);
    EXPECT_FALSE(claim.heldBy.has_value()) << *claim.heldBy;
  }
}

}  // namespace
