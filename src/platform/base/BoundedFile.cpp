#include "platform/base/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace base {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

BoundedFile refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// What is read first from a file that says it is empty (as those of /proc do).
constexpr std::size_t kFirstRead = 4096;

std::string tooLarge(std::size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

BoundedFile readBoundedFile(const std::string& path, std::size_t maxBytes) {
  // Without O_NONBLOCK a named pipe holds open() until a writer comes, which may be never.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refused(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refused(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refused(std::string(kindOf(st.st_mode)) + ", not a regular file");
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return refused(tooLarge(maxBytes));

  // The size said is only a hint (a file still being written, a file of /proc that says 0): one byte
  // past the bound is read to tell a file that is too large. The buffer starts at the size said and grows
  // as the file does: one of the bound's size would be cleared whole, page by page, for a few lines.
  const std::size_t most = maxBytes + 1;
  std::string bytes;
  bytes.resize(std::min(most, std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, kFirstRead)));
  std::size_t filled = 0;
  while (filled < most) {
    if (filled == bytes.size()) bytes.resize(std::min(most, bytes.size() * 2));
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return refused(std::strerror(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > maxBytes) return refused(tooLarge(maxBytes));
  bytes.resize(filled);
  return {std::move(bytes), {}};
}

}  // namespace base
