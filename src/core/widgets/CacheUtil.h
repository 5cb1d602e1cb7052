#pragma once

#include <string>
#include <utility>
#include <vector>

class CacheUtil {
 public:
  // The entries in the order the caller lists them (a JSON object would sort its keys, and the key
  // depends on the order): the MD5 of "key=value" joined with "&".
  static std::string creatCacheFileName(const std::vector<std::pair<std::string, std::string>>& entries);
};
