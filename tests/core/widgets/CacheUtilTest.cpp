/*
 * Pins the cache key to the MD5 of the entries written as key=value and joined with &, in the
 * order given; sorting them first would change the keys.
 */
#include "core/widgets/CacheUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(CacheUtil, KeyIsMd5OfTheEntriesInTheirOrder) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    const char* want;
  } cases[] = {
      {{}, "d41d8cd98f00b204e9800998ecf8427e"},                        // md5("")
      {{{"b", "2"}, {"a", "1"}}, "9ac09339acdce71b96140c24e6915578"},  // md5("b=2&a=1")
      {{{"a", "1"}, {"b", "2"}}, "ed04c91cf6f6ab5a01a31c0295c5da34"},  // md5("a=1&b=2")
      {{{"page", "1"}, {"type", "中"}}, "f818d9054d61f4bcb46fd7c290eced0e"},
  };
  for (const auto& c : cases) EXPECT_EQ(CacheUtil::creatCacheFileName(c.entries), c.want);
}

}  // namespace
