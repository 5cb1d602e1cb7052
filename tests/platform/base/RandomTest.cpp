#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace base {
namespace {

TEST(Random, CapitalsHaveTheAskedLengthAndOnlyCapitals) {
  for (int n : {0, -1, 1, 16, 1000}) {
    const std::string s = randomCapitals(n);
    EXPECT_EQ(s.size(), static_cast<std::size_t>(n > 0 ? n : 0)) << n;
    for (char c : s) ASSERT_TRUE(c >= 'A' && c <= 'Z') << n << ": " << s;
  }
}

TEST(Random, TwoDrawsDiffer) {
  // Equal 16-letter draws happen once in 26^16; seeing one means the generator repeats itself.
  EXPECT_NE(randomCapitals(16), randomCapitals(16));
  const std::uint32_t first = randomUInt32();
  bool anotherValue = false;
  for (int i = 0; i < 4 && !anotherValue; ++i) anotherValue = randomUInt32() != first;
  EXPECT_TRUE(anotherValue);
}

TEST(Random, EveryLetterIsEquallyLikely) {
  // 100000 expected per letter with a spread of about 310: the bounds sit near ten spreads out, so a fair
  // generator never leaves them, while plain "byte % 26" shifts the last four letters by about 8600.
  constexpr int kPerLetter = 100000;
  const std::string s = randomCapitals(26 * kPerLetter);
  std::array<int, 26> counts{};
  for (char c : s) ++counts[static_cast<std::size_t>(c - 'A')];
  for (int i = 0; i < 26; ++i) {
    EXPECT_NEAR(counts[static_cast<std::size_t>(i)], kPerLetter, 3000) << static_cast<char>('A' + i);
  }
}

TEST(Random, UInt32UsesAllBits) {
  std::uint32_t seenOnes = 0;
  std::uint32_t seenZeros = 0;
  for (int i = 0; i < 128; ++i) {
    const std::uint32_t v = randomUInt32();
    seenOnes |= v;
    seenZeros |= ~v;
  }
  EXPECT_EQ(seenOnes, 0xFFFFFFFFu);
  EXPECT_EQ(seenZeros, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace base
