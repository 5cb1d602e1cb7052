#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace base {

// The bytes of a file a person names on the command line (the settings file, a script), or why they
// cannot be had.
struct BoundedFile {
  std::optional<std::string> bytes;
  // Set when `bytes` is not: "a named pipe, not a regular file", "larger than 1048576 bytes", or the
  // system's own words ("No such file or directory"). Never quotes the file's contents.
  std::string problem;
  bool ok() const { return bytes.has_value(); }
};

// Reads `path` only when it is a regular file of at most `maxBytes`. A named pipe, a device, a socket or
// a folder is refused at once: the file is opened without blocking and judged by what was opened, so
// nothing put in its place between a check and the open is read. A link is followed, since the person
// chose the name.
BoundedFile readBoundedFile(const std::string& path, std::size_t maxBytes);

}  // namespace base
