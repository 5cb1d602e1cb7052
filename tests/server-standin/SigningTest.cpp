#include "server-standin/Signing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "server-standin/StandinTestClient.h"

namespace standin {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the table fixes only the direction: 5 gives 1 - 0
// = 1, and -3 gives 0 - 1 = -1.
int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(Signing, NumericAwareComparisonOrdersEntries) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"OPT=9000", "access_token=ab", -1},  // capitals before small letters
      {"id=5", "id_number=1", -1},          // "=" below "_"
      {"g_article=1", "g_article_address=1", -1},
      {"id2=5", "id=5", -1},  // a digit sorts below "="
      {"a=9", "a=10", -1},    // digit runs by value, not by first digit
      {"a=10", "a=9", 1},
      {"a=007", "a=7", 0},  // leading zeros do not count
      {"a1b2", "a1b10", -1},
      {"a=123456789012345678901234567890", "a=123456789012345678901234567891", -1},  // beyond 64 bits
      {"a=99999999999999999999", "a=100000000000000000000", -1},
      {"ab", "a", 1},  // a text sorts after its own start
      {"a", "ab", -1},
      {"Z", "a", -1},
      {"a=中", "a=z", 1},      // U+4E2D above every ASCII character
      {"a=中", "a=丰", -1},    // U+4E2D below U+4E30
      {"a=é", "a=中", -1},     // two-byte form below three-byte form
      {"a=😀", "a=\uFFFD", 1},  // a character beyond the basic plane above U+FFFD
      {"name=x", "name=x", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compareNumericAware(c.a, c.b)), c.want) << c.a << " vs " << c.b;
    // The swapped call must give the opposite sign, or std::sort could not rely on the order; for
    // equal pairs -0 is 0.
    EXPECT_EQ(sign(compareNumericAware(c.b, c.a)), -c.want) << c.b << " vs " << c.a;
  }
}

TEST(Signing, SortsTheKnownKeysInTheirRequiredOrder) {
  std::vector<std::string> texts = {"nonce=ABC", "id_number=2", "access_token=t", "OPT=4001", "id=7"};
  // No text starts at its final position, so leaving the list untouched cannot pass.
  std::sort(texts.begin(), texts.end(), numericAwareLess);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"OPT=4001", "access_token=t", "id=7", "id_number=2", "nonce=ABC"}));
}

// Encoding works on bytes: "中" is three bytes in UTF-8 and becomes three escapes. "%" is escaped
// too, so encoding twice changes the text again.
TEST(Signing, PercentEncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"}, {"a b", "a%20b"}, {"中", "%E4%B8%AD"}, {"+", "%2B"}, {"*", "%2A"},
      {"/?&=", "%2F%3F%26%3D"},     {"%", "%25"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.want) << c.in;
}

TEST(Signing, PercentDecodingRefusesBrokenEscapes) {
  EXPECT_EQ(percentDecode("%E4%B8%AD"), "中");
  EXPECT_EQ(percentDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(percentDecode("a+b"), "a+b");  // no form decoding: "+" stays, and the check refuses it
  // In "%%41" the second "%" stands where a hex digit is due, so the whole text is refused
  // although "%41" alone is a valid escape.
  for (const char* broken : {"%", "%4", "a%G1", "%%41", "%4x"}) {
    EXPECT_FALSE(percentDecode(broken).has_value()) << broken;
  }
}

TEST(Signing, Utf8Validation) {
  EXPECT_TRUE(isValidUtf8("张三 abc 😀"));
  // In order: a byte UTF-8 never uses, a character cut short, an overlong "/", a surrogate
  // (U+D800) and a value above U+10FFFF.
  for (const char* bad : {"\xFF", "\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << testing::PrintToString(std::string(bad));
  }
}

TEST(Signing, ParseQueryRefusesUnreadableQueries) {
  struct Case {
    const char* query;
    const char* error;
  } cases[] = {
      {"", "empty query"},
      {"OPT=1&x", "entry without \"=\""},
      {"OPT=1&&a=2", "entry without \"=\""},
      {"=1", "entry without a key"},
      {"OPT=1&OPT=2", "key \"OPT\" repeated"},
      {"OPT=%G1", "broken percent escape in \"OPT\""},
      {"OPT=%FF", "value of \"OPT\" is not UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseQuery(c.query).error, c.error) << c.query;
}

TEST(Signing, ParseQueryKeepsOrderRawAndDecodedValues) {
  const ParsedQuery q = parseQuery("b=%E4%B8%AD&a=x%3Dy&c=");
  ASSERT_TRUE(q.ok());
  // Must stop the test on a mismatch, because the indexing below would read past the end of a
  // shorter list.
  ASSERT_EQ(q.entries.size(), 3u);
  EXPECT_EQ(q.entries[0].key, "b");
  EXPECT_EQ(q.entries[0].rawValue, "%E4%B8%AD");
  EXPECT_EQ(q.entries[0].value, "中");
  EXPECT_EQ(q.entries[1].value, "x=y");
  EXPECT_EQ(q.entries[2].value, "");
}

TEST(Signing, SignatureIsUpperMd5OfSortedDecodedQueryAndKey) {
  EXPECT_EQ(md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(md5UpperHex("abc"), "900150983CD24FB0D6963F7D28E17F72");

  // The entries arrive unsorted and include "sign", which has to be left out because a digest
  // cannot cover itself.
  const ParsedQuery q = parseQuery("nonce=ABC&id=7&OPT=4001&name=%E5%BC%A0%20%E4%B8%89&sign=00");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(signingQuery(q.entries), "OPT=4001&id=7&name=张 三&nonce=ABC");
  // "&key=" follows the sorted text and takes no part in the sorting, which would have put it
  // between "id" and "name".
  EXPECT_EQ(expectedSignature(q.entries, "Key0123456789abc"),
            standintest::md5Upper("OPT=4001&id=7&name=张 三&nonce=ABC&key=Key0123456789abc"));
}

TEST(Signing, CheckAcceptsARequestBuiltByTheTestSigner) {
  const auto entries = standintest::completed({{"OPT", "1009"}, {"id", "10086"}, {"name", "张 三"}});
  const ParsedQuery q = parseQuery(standintest::signedQuery(entries, "Key0123456789abc"));
  ASSERT_TRUE(q.ok()) << q.error;
  EXPECT_EQ(checkSignedRequest(q.entries, "Key0123456789abc"), "");
  // Only the key differs from the accepted call above, so the refusal comes from the digest alone.
  EXPECT_EQ(checkSignedRequest(q.entries, "OtherKey01234567"), "\"sign\" does not match");
}

}  // namespace
}  // namespace standin
