/*
 * Builds a cache name by hashing the joined pairs: a=1 then b=2 hashes "a=1&b=2", and no entries
 * hash the empty text.
 */
#include "core/widgets/CacheUtil.h"

#include "core/api/NSStringTarvo.h"

std::string CacheUtil::creatCacheFileName(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string joined;
  for (const auto& [key, value] : entries) {
    if (!joined.empty()) joined += '&';
    joined += key + '=' + value;
  }
  return NSStringTarvo::md5(joined);
}
