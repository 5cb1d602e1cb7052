#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace support {

// The records the web engine keeps in its disk cache under `cache` (its own folders and salts aside).
inline int webEngineCacheRecords(const std::filesystem::path& cache) {
  int records = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(cache, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() && it->path().string().find("/Records/") != std::string::npos) ++records;
  }
  return records;
}

}  // namespace support
