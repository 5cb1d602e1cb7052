#include "platform/store/DataFolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/store/DataFolderInternal.h"

namespace store {
namespace {

using base::modeText;
using base::othersCanWrite;
using datafolder::errnoText;
using datafolder::ownerText;

// What the refusals of a folder others could change tell the user to do.
constexpr const char* kGiveAnotherFolder =
    "give --data-dir a folder only you can write, or leave --data-dir out for the default";

// Whether another user (root aside) could move `st`'s folder's entries away or put others in their place.
// A sticky folder lets others add entries but not rename or remove those of anyone else.
bool othersCanReplaceEntriesOf(const struct stat& st, uid_t user) {
  if (st.st_uid != user && st.st_uid != 0) return true;
  return othersCanWrite(st.st_mode) && (st.st_mode & S_ISVTX) == 0;
}

// A link is followed this many times at most on the way, as the kernel bounds it.
constexpr int kMostLinks = 40;

// One part of the way still to walk; parts read from a link's target, or from the current folder's own
// way, are never made when missing, as the kernel makes no folder where a dangling link points.
struct Part {
  std::string name;
  bool fromLink = false;
};

void pushParts(std::deque<Part>& pending, const std::filesystem::path& path, bool fromLink) {
  std::vector<Part> parts;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) parts.push_back({part.string(), fromLink});
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

// The folders walked so far, from the root: each open as a place (O_PATH), with its real path.
struct Chain {
  std::vector<Fd> fds;
  std::vector<std::filesystem::path> paths;
  int fd() const { return fds.back().get(); }
  const std::filesystem::path& path() const { return paths.back(); }
  void push(Fd fd, std::filesystem::path path) {
    fds.push_back(std::move(fd));
    paths.push_back(std::move(path));
  }
  void popTo(std::size_t size) {
    while (fds.size() > size) {
      fds.pop_back();
      paths.pop_back();
    }
  }
};

// Walks `given` as given, part by part, checking each folder before anything in it is used or made.
// The chain ends at the folder itself; an error says why there is none.
std::string walk(const std::filesystem::path& given, bool create, Chain& chain) {
  const uid_t user = ::geteuid();
  Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return errnoText(errno);
  chain.push(std::move(root), "/");
  std::deque<Part> pending;
  pushParts(pending, given, false);
  if (given.is_relative()) {
    // The current folder's own way is checked as any other: the user may stand in a folder others can change.
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "the current folder cannot be known: " + errnoText(errno);
    pushParts(pending, cwd, true);
  }
  int links = 0;
  while (!pending.empty()) {
    const Part part = std::move(pending.front());
    pending.pop_front();
    if (part.name == ".") continue;
    if (part.name == "..") {
      // The folder above was checked on the way down.
      if (chain.fds.size() > 1) chain.popTo(chain.fds.size() - 1);
      continue;
    }
    struct stat holder {};
    if (::fstat(chain.fd(), &holder) != 0) return errnoText(errno);
    if (othersCanReplaceEntriesOf(holder, user)) {
      const std::string who =
          holder.st_uid != user && holder.st_uid != 0
              ? "belongs to " + ownerText(holder.st_uid)
              : "can be written by other users (mode " + modeText(holder.st_mode) + ") and is not sticky";
      return "the folder " + base::printable(chain.path().string()) + " above it " + who +
             ", so they could move the data folder away or put another in its place; " + kGiveAnotherFolder;
    }
    const std::filesystem::path next = chain.path() / part.name;
    const std::string nextShown = base::printable(next.string());
    struct stat st {};
    if (::fstatat(chain.fd(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (error != ENOENT || !create || part.fromLink) return nextShown + ": " + errnoText(error);
      if (::mkdirat(chain.fd(), part.name.c_str(), 0700) != 0 && errno != EEXIST) {
        return nextShown + " cannot be made: " + errnoText(errno);
      }
      if (::fstatat(chain.fd(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return nextShown + ": " + errnoText(errno);
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // Another user who could put a link here, or change one, would choose the folder.
      const bool open = othersCanWrite(holder.st_mode);
      if (st.st_uid != user && (st.st_uid != 0 || open)) {
        return nextShown + " is a link of " + ownerText(st.st_uid) + " in " +
               (open ? std::string("a folder other users can write")
                     : "a folder of " + ownerText(holder.st_uid)) +
               "; a link is followed only when it is yours, or root's in a folder others cannot write; " +
               kGiveAnotherFolder;
      }
      if (++links > kMostLinks) return nextShown + ": " + errnoText(ELOOP);
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t n = ::readlinkat(chain.fd(), part.name.c_str(), target.data(), target.size() - 1);
      if (n <= 0) return nextShown + " changed while it was checked: " + errnoText(errno);
      const std::filesystem::path to(std::string(target.data(), static_cast<std::size_t>(n)));
      if (to.is_absolute()) chain.popTo(1);
      pushParts(pending, to, true);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return nextShown + " is not a folder";
    Fd fd(::openat(chain.fd(), part.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
      return nextShown + " changed while it was checked";
    }
    chain.push(std::move(fd), next);
  }
  return {};
}

DataFolderWalk::Made openChecked(const std::filesystem::path& given, bool create, bool ownerOnly) {
  const uid_t user = ::geteuid();
  Chain chain;
  if (auto problem = walk(given, create, chain); !problem.empty()) return {{}, std::move(problem)};
  if (auto problem = DataFolderWalk::procProblem(); !problem.empty()) return {{}, std::move(problem)};
  const std::string through = "/proc/self/fd/" + std::to_string(chain.fd());
  if (::access(through.c_str(), R_OK | W_OK | X_OK) != 0) {
    const int error = errno;
    if (error == EACCES) return {{}, "it cannot be entered or written (permission denied)"};
    return {{}, errnoText(error)};
  }
  Fd folder(::openat(chain.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.valid() || ::fstat(folder.get(), &st) != 0) return {{}, errnoText(errno)};
  const std::string real = base::printable(chain.path().string());
  if (st.st_uid != user) {
    return {{},
            "it belongs to " + ownerText(st.st_uid) + ", not to you (" + ownerText(user) + "); " +
                kGiveAnotherFolder};
  }
  if (othersCanWrite(st.st_mode)) {
    return {{},
            "it is owned by " + ownerText(st.st_uid) + " with mode " + modeText(st.st_mode) +
                ", so other users can write in it and may have put anything there; look at what it "
                "holds, then make it yours alone with: chmod go-w " +
                real};
  }
  if (ownerOnly && (st.st_mode & 077) != 0) {
    return {{},
            "it is open to other users (mode " + modeText(st.st_mode) +
                "); make it yours alone with: chmod go-rwx " + real};
  }
  return {chain.path(), {}, std::move(folder)};
}

}  // namespace

DataFolderWalk::Made DataFolderWalk::make(const std::filesystem::path& dataDir) {
  return openChecked(dataDir, true, false);
}

DataFolderWalk::Made DataFolderWalk::openExisting(const std::filesystem::path& dir, bool ownerOnly) {
  return openChecked(dir, false, ownerOnly);
}

std::string DataFolderWalk::procProblem(const std::filesystem::path& procSelfFd) {
  if (::access(procSelfFd.c_str(), X_OK) == 0) return {};
  return "the client needs /proc (" + procSelfFd.string() + ": " + errnoText(errno) +
         "): it holds the data folder open through it for the whole run; mount /proc and start again";
}

}  // namespace store
