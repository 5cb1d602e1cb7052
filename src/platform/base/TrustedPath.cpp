#include "platform/base/TrustedPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/Text.h"

namespace base {
namespace {

// A link is followed this many times at most on the way, as the kernel bounds it.
constexpr int kMostLinks = 40;

}  // namespace

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool othersCanWrite(mode_t mode) {
  return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string ownerText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
    text += " (" + printable(found->pw_name) + ")";
  }
  return text;
}

std::string whyOthersControl(const std::filesystem::path& given) {
  const uid_t user = ::geteuid();
  std::error_code error;
  std::filesystem::path path = given.is_absolute() ? given : std::filesystem::current_path(error) / given;
  if (error) return "the current folder cannot be known: " + error.message();
  // Walked from the root as the kernel walks it; a link sends the walk back to the root with its target in
  // its place, so every folder on the way is a real one and ".." is taken as the kernel takes it.
  for (int links = 0; links <= kMostLinks; ++links) {
    std::vector<std::string> parts;
    for (const auto& part : path.relative_path()) {
      if (!part.empty() && part != ".") parts.push_back(part.string());
    }
    std::filesystem::path at = "/";
    bool followed = false;
    for (std::size_t k = 0; k <= parts.size() && !followed; ++k) {
      if (k > 0) at = parts[k - 1] == ".." ? at.parent_path() : at / parts[k - 1];
      const std::string shown = printable(at.string());
      struct stat st {};
      if (::lstat(at.c_str(), &st) != 0) {
        // Nothing is there to read: the read fails on its own and says so. Every folder above passed, so
        // no other user can put anything there meanwhile.
        if (errno == ENOENT) return {};
        return shown + ": " + std::strerror(errno);
      }
      if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != user && st.st_uid != 0) return shown + " is a link of " + ownerText(st.st_uid);
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size() - 1);
        if (n <= 0) return shown + " changed while it was checked";
        std::filesystem::path next =
            at.parent_path() / std::string(target.data(), static_cast<std::size_t>(n));
        for (std::size_t rest = k; rest < parts.size(); ++rest) next /= parts[rest];
        path = std::move(next);
        followed = true;
        continue;
      }
      if (st.st_uid != user && st.st_uid != 0) return shown + " belongs to " + ownerText(st.st_uid);
      const bool last = k == parts.size();
      if (!last && !S_ISDIR(st.st_mode)) return {};
      if (!othersCanWrite(st.st_mode)) continue;
      if (last) return shown + " can be written by other users (mode " + modeText(st.st_mode) + ")";
      // Others may add entries to a sticky folder but never rename or remove the user's: enough on the way,
      // not for the folder holding the file, where they could add what is looked for when it is missing.
      if ((st.st_mode & S_ISVTX) == 0) {
        return shown + " can be written by other users (mode " + modeText(st.st_mode) + ") and is not sticky";
      }
    }
    if (followed) continue;
    // The folder the file is in, reached as the kernel reached it.
    const auto holder = at.parent_path();
    struct stat st {};
    if (at != holder && ::lstat(holder.c_str(), &st) == 0 && othersCanWrite(st.st_mode)) {
      return printable(holder.string()) + " can be written by other users (mode " + modeText(st.st_mode) +
             ")";
    }
    return {};
  }
  return printable(given.string()) + ": " + std::strerror(ELOOP);
}

}  // namespace base
