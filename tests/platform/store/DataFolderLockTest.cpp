#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/store/StoreTestSupport.h"
#include "support/RootOnlySkips.h"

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
    if (c.linked) {
      EXPECT_EQ(readBytes(other), "kept\n") << "the other name's file is not written";
    }
    std::string error;
    EXPECT_NE(DataFolderLock::lockForWriting(dir.path(), error), nullptr) << error;
  }
}

// Starts `clients` processes that claim the folder at once and holds them until all have tried; what each
// got: '1' in, '0' refused as held, 'e' an error.
std::string raceClients(const std::filesystem::path& dir, int clients) {
  int go[2], said[2], release[2];
  if (::pipe(go) != 0 || ::pipe(said) != 0 || ::pipe(release) != 0) return "pipes";
  std::vector<pid_t> children;
  for (int i = 0; i < clients; ++i) {
    const pid_t child = ::fork();
    if (child < 0) break;
    if (child == 0) {
      ::close(go[1]);
      ::close(release[1]);
      char byte = 0;
      [[maybe_unused]] auto started = ::read(go[0], &byte, 1);
      auto claim = DataFolderLock::claimForRun(dir);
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
  while (answers.size() < children.size() && ::read(said[0], &byte, 1) == 1) answers += byte;
  ::close(release[1]);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  ::close(said[0]);
  return answers;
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
    const std::string answers = raceClients(dir.path(), kClients);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '1'), 1) << answers;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '0'), kClients - 1) << answers;
  }
}

// A client's hold: the run's byte write-locked through a descriptor of its own, as a running client has it.
store::Fd holdAsAClient(const std::filesystem::path& file) {
  store::Fd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_len = 1;
  EXPECT_EQ(::fcntl(fd.get(), F_OFD_SETLK, &range), 0);
  return fd;
}

// Each row of the lock file's table in DataFolderLock.h: the file as the row has it, held as it says.
TEST(DataFolderLock, EveryStateOfTheLockFileDoesWhatItsRowSays) {
  enum class Holder { nobody, aClient, aReader };
  struct Row {
    const char* what;
    bool present;
    mode_t mode;
    bool secondName;
    Holder holder;
    bool in;        // the claim gets the lock
    bool replaced;  // the name leads to a new file afterwards
  };
  const Row rows[] = {
      {"missing", false, 0600, false, Holder::nobody, true, false},
      {"owner-only, free", true, 0600, false, Holder::nobody, true, false},
      {"owner-only with a second name, free", true, 0600, true, Holder::nobody, true, false},
      {"owner-only, a client's", true, 0600, false, Holder::aClient, false, false},
      {"owner-only with a second name, a client's", true, 0600, true, Holder::aClient, false, false},
      {"open to others, free", true, 0644, false, Holder::nobody, true, true},
      {"open to the group, free", true, 0640, false, Holder::nobody, true, true},
      {"open to others, a client's", true, 0644, false, Holder::aClient, false, false},
      {"open to others with a second name, a client's", true, 0644, true, Holder::aClient, false, false},
      {"open to others, read-locked", true, 0644, false, Holder::aReader, true, true},
      {"owner-only, read-locked", true, 0600, false, Holder::aReader, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    store::Fd hold(-1);
    struct stat before {};
    if (row.present) {
      storetest::writeBytes(file, "");
      ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
      if (row.secondName) std::filesystem::create_hard_link(file, dir.path() / "second");
      if (row.holder == Holder::aClient) hold = holdAsAClient(file);
      if (row.holder == Holder::aReader) hold = holdReadLock(file);
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
    }

    auto claim = DataFolderLock::claimForRun(dir.path());
    EXPECT_EQ(claim.ok(), row.in) << claim.error;
    EXPECT_EQ(claim.isHeld, !row.in) << claim.error;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    if (row.present) {
      EXPECT_EQ(after.st_ino != before.st_ino, row.replaced);
    }
    if (row.in) {
      EXPECT_EQ(after.st_mode & 07777, 0600u);
      EXPECT_EQ(readBytes(file), std::to_string(::getpid()) + "\n");
      auto second = DataFolderLock::claimForRun(dir.path());
      EXPECT_FALSE(second.ok()) << "one client per folder";
    } else {
      EXPECT_EQ(after.st_mode & 07777, row.mode) << "a file a client holds is left as it is";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "qinglan.lock.tmp-replacing")) << "no turn is left";
  }
}

// A hard link made while a client runs (ln, cp -al of the folder): a second client is still refused.
TEST(DataFolderLock, AHardLinkMadeWhileAClientRunsLetsNoSecondOneIn) {
  TempDir dir;
  auto first = DataFolderLock::claimForRun(dir.path());
  ASSERT_TRUE(first.ok()) << first.error;
  std::filesystem::create_hard_link(dir.path() / DataFolderLock::kFileName, dir.path() / "copy.lock");
  for (int i = 0; i < 2; ++i) {
    auto second = DataFolderLock::claimForRun(dir.path());
    EXPECT_FALSE(second.ok());
    EXPECT_TRUE(second.isHeld) << second.error;
  }
  std::string error;
  EXPECT_NE(DataFolderLock::lockForWriting(dir.path(), error), nullptr) << error;
}

// What a copy or sync tool does to the lock file while a client runs; the second client is refused all the
// same, by the folder's lock, and gets in once the first has let go.
TEST(DataFolderLock, WhateverIsDoneToTheLockFileWhileAClientRunsLetsNoSecondOneIn) {
  namespace fs = std::filesystem;
  struct Row {
    const char* what;
    std::function<void(const fs::path& dir, const fs::path& file)> act;
  };
  const Row rows[] = {
      {"copied over in place (cp)",
       [](auto& dir, auto& file) {
         storetest::writeBytes(dir / "elsewhere.lock", "1\n");
         fs::copy_file(dir / "elsewhere.lock", file, fs::copy_options::overwrite_existing);
       }},
      {"replaced by a copy renamed over it (rsync)",
       [](auto& dir, auto& file) {
         storetest::writeBytes(dir / ".qinglan.lock.sync", "");
         fs::rename(dir / ".qinglan.lock.sync", file);
       }},
      {"renamed (mv)", [](auto& dir, auto& file) { fs::rename(file, dir / "moved.lock"); }},
      {"removed (rm)", [](auto&, auto& file) { fs::remove(file); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    auto first = DataFolderLock::claimForRun(dir.path());
    ASSERT_TRUE(first.ok()) << first.error;
    row.act(dir.path(), file);
    auto second = DataFolderLock::claimForRun(dir.path());
    EXPECT_FALSE(second.ok());
    EXPECT_TRUE(second.isHeld) << second.error;
    EXPECT_FALSE(second.heldBy.has_value()) << "this test program is no qinglan";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto claim = DataFolderLock::claimForRun(dir.path());
      ::_exit(!claim.ok() && claim.isHeld ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process is refused too";
    std::string error;
    EXPECT_NE(DataFolderLock::lockForWriting(dir.path(), error), nullptr) << error;

    first.lock.reset();
    auto next = DataFolderLock::claimForRun(dir.path());
    ASSERT_TRUE(next.ok()) << next.error;
    EXPECT_EQ(readBytes(file), std::to_string(::getpid()) + "\n") << "the next one names itself";
  }
}

// Another user holding a read lock on a file of the folder they could open once (left 0644 by a restore),
// as a process of their own: `file` opened read-only by "nobody", locked, until the returned pipe closes.
struct OtherUsersHold {
  pid_t child = -1;
  int release = -1;
  ~OtherUsersHold() {
    if (release >= 0) ::close(release);
    if (child > 0) ::waitpid(child, nullptr, 0);
  }
};
// With `wholeLock`, `file` (a folder too) is held by a whole-file lock instead, as a client holds its folder.
bool holdAsAnotherUser(const std::filesystem::path& file, OtherUsersHold& hold, bool wholeLock = false) {
  int ready[2], release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) return false;
  hold.child = ::fork();
  if (hold.child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    char byte = 'n';
    if (::setgid(storetest::kOtherUser) == 0 && ::setuid(storetest::kOtherUser) == 0) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      struct flock range {};
      range.l_type = F_RDLCK;
      range.l_whence = SEEK_SET;
      if (fd >= 0 && (wholeLock ? ::flock(fd, LOCK_EX | LOCK_NB) : ::fcntl(fd, F_OFD_SETLK, &range)) == 0)
        byte = 'y';
    }
    [[maybe_unused]] auto told = ::write(ready[1], &byte, 1);
    [[maybe_unused]] auto ended = ::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  hold.release = release[1];
  char byte = 'n';
  // Bounded by the child's life: it writes, or it is gone and the pipe ends.
  const bool told = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return told && byte == 'y';
}

// A lock file, or the replacements' turn file, left 0644 after a restore and held by another user: the
// start neither waits for them nor gives up.
TEST(DataFolderLock, AFileOfTheLockHeldByAnotherUserNeitherStopsNorDelaysTheStart) {
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::playAnotherUser);
  for (const char* held : {DataFolderLock::kFileName, "qinglan.lock.tmp-replacing"}) {
    SCOPED_TRACE(held);
    TempDir dir;
    // Others may enter it, as a home folder's data folder often lets them; only the user may change it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const char* name : {DataFolderLock::kFileName, "qinglan.lock.tmp-replacing"}) {
      storetest::writeBytes(dir.path() / name, "");
      ASSERT_EQ(::chmod((dir.path() / name).c_str(), 0644), 0);
    }
    OtherUsersHold hold;
    ASSERT_TRUE(holdAsAnotherUser(dir.path() / held, hold));
    // The lock file must need replacing for the turn to be taken: open to others, a reader on it.
    store::Fd reader = holdReadLock(dir.path() / DataFolderLock::kFileName);

    auto claim = DataFolderLock::claimForRun(dir.path());
    ASSERT_TRUE(claim.ok()) << claim.error;
    EXPECT_EQ(storetest::modeOf(dir.path() / DataFolderLock::kFileName), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "qinglan.lock.tmp-replacing"));
    EXPECT_FALSE(DataFolderLock::claimForRun(dir.path()).ok());
  }
}

// Another user who could open the data folder once holds its lock for good: the start is not kept out, and
// the lock file still lets one client in.
TEST(DataFolderLock, AFolderLockOfAnotherUserLeavesTheLockFileToKeepOneClientIn) {
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::playAnotherUser);
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  OtherUsersHold hold;
  ASSERT_TRUE(holdAsAnotherUser(dir.path(), hold, true));
  std::vector<std::string> warned;
  base::setLogSink([&](base::LogLevel, std::string_view line) { warned.emplace_back(line); });
  auto first = DataFolderLock::claimForRun(dir.path());
  base::setLogSink({});
  ASSERT_TRUE(first.ok()) << first.error;
  // The user is told, naming the folder and the process, since a copy of the lock file now undoes it.
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].rfind("data folder: " + dir.path().string() +
                                " is held locked by another user's process (pid " +
                                std::to_string(hold.child) + ")",
                            0),
            0u)
      << warned[0];
  auto second = DataFolderLock::claimForRun(dir.path());
  EXPECT_FALSE(second.ok());
  EXPECT_TRUE(second.isHeld) << second.error;
  EXPECT_FALSE(second.heldBy.has_value());
}

// Forty rounds of two clients released together, on an owner-only file and on one that must be replaced
// first: one gets in each time, the other is told the folder is held.
TEST(DataFolderLock, TwoClientsReleasedTogetherLetOneInEveryTime) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const auto file = dir.path() / DataFolderLock::kFileName;
    storetest::writeBytes(file, "");
    const bool replaced = round % 2 == 1;
    ASSERT_EQ(::chmod(file.c_str(), replaced ? 0644 : 0600), 0);
    store::Fd reader = replaced ? holdReadLock(file) : store::Fd(-1);
    const std::string answers = raceClients(dir.path(), 2);
    EXPECT_EQ(answers == "10" || answers == "01", true) << answers;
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
