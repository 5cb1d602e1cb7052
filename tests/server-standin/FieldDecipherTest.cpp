#include "server-standin/FieldDecipher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/api/NSStringEncryptDES.h"

namespace standin {
namespace {

constexpr const char* kKey = "StandinFieldKey1";

// The client's cipher on one side, the stand-in's on the other: a fault in either is seen here.
TEST(FieldDecipher, ReadsWhatTheClientEnciphers) {
  for (const std::string& text :
       std::vector<std::string>{"", "60", "050", "12580.50", "中文金额", "1", std::string(200, '9')}) {
    const std::string hex = NSStringEncryptDES::encrypt3DESKey(text, kKey);
    ASSERT_FALSE(hex.empty()) << text;
    const auto plain = decipherField(hex, kKey);
    ASSERT_TRUE(plain.has_value()) << text;
    EXPECT_EQ(*plain, text);
  }
}

TEST(FieldDecipher, RefusesWhatIsNoFieldOfTheKey) {
  const std::string good = NSStringEncryptDES::encrypt3DESKey("60", kKey);
  std::string lower = good;
  // tolower is undefined for negative values other than EOF, hence the way through unsigned char.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string hex;
    std::string key;
  };
  // A block of 8 bytes is 16 hex digits: 8 digits are half of one, while sixteen "G" have the
  // right length and fail only as digits.
  const Case cases[] = {
      {"other key", NSStringEncryptDES::encrypt3DESKey("60", "OtherKey12345678"), kKey},
      {"lower-case hex", lower, kKey},
      {"half a block", good.substr(0, 8), kKey},
      {"odd length", good + "A", kKey},
      {"not hex", std::string(16, 'G'), kKey},
      {"empty", "", kKey},
      {"too long", std::string(kMaxHexLength + 16, 'A'), kKey},
      {"key too short", good, "short"},
  };
  for (const auto& c : cases) EXPECT_FALSE(decipherField(c.hex, c.key).has_value()) << c.name;
}

}  // namespace
}  // namespace standin
