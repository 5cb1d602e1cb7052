/*
 * Checks the link a start hands over in three steps: the rules for a single text, the count of
 * links that came with the start, and the quoting of a text for display. Accepted and refused
 * results are told apart by whether `url` is set, and `refusal` is matched by fragments, so its
 * wording may change around them. The tests share no state and can run in any order.
 */
#include "app/LinkArgument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the desktop hands the program is opened only when it is one bounded link of the application's own
// scheme; the refusal says why in one short line, whatever the text held.
TEST(LinkArgument, OpensOnlyOneBoundedLinkOfTheApplicationsScheme) {
  struct Case {
    std::string text;
    const char* refusedFor;  // nullptr: opened
  };
  // The scheme and its colon take 11 bytes, so the fourth case is exactly kMaxLength long and
  // opens, while the fifth is one byte over. The NUL case passes its length, 16, because a plain
  // literal would end at the NUL and leave an acceptable link.
  const Case cases[] = {
      {"zuvodozude://quendaldaiios$$ABC", nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$0712345", nullptr},
      {"ZuvoDozude://quendaldaiios$$ABC", nullptr},
      {"zuvodozude:" + std::string(LinkArgument::kMaxLength - 11, 'a'), nullptr},
      {"zuvodozude:" + std::string(LinkArgument::kMaxLength - 10, 'a'), "bytes long"},
      {"https://example.com/?x=zuvodozude://", "only links of zuvodozude:"},
      {"zuvodozudex://quendaldaiios$$ABC", "only links of zuvodozude:"},
      {"zuvodozud://quendaldaiios$$ABC", "only links of zuvodozude:"},
      {"zuvodozude", "only links of zuvodozude:"},
      {"file:///etc/passwd", "only links of zuvodozude:"},
      {"zuvodozude://quendaldaiios$$A BC", "a space, a control character"},
      {"zuvodozude://quendaldaiios$$A\nBC", "a space, a control character"},
      {"zuvodozude://quendaldaiios$$\xe9\x9d\x92", "a space, a control character"},
      {std::string("zuvodozude://a\0b", 16), "a space, a control character"},
  };
  for (const Case& c : cases) {
    const auto checked = LinkArgument::check(c.text);
    const std::string shown = c.text.substr(0, 40);
    if (!c.refusedFor) {
      // Stops the whole test on failure, since the next line dereferences `url`.
      ASSERT_TRUE(checked.url) << shown << ": " << checked.refusal;
      EXPECT_EQ(checked.url->absoluteString(), c.text);
      EXPECT_TRUE(checked.refusal.empty());
      continue;
    }
    EXPECT_FALSE(checked.url) << shown;
    EXPECT_NE(checked.refusal.find(c.refusedFor), std::string::npos) << checked.refusal;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(checked.refusal.rfind("the link is not opened: ", 0), 0u) << checked.refusal;
    EXPECT_LT(checked.refusal.size(), 200u) << "a refusal shows only the start of the text";
    for (const char ch : checked.refusal) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first half; where it is
      // unsigned they fail the second.
      EXPECT_TRUE(ch >= ' ' && ch < 0x7f)
          << "a refusal line holds nothing that is not shown: " << checked.refusal;
    }
  }
}

TEST(LinkArgument, AStartHandsOverExactlyOneLink) {
  EXPECT_TRUE(LinkArgument::checkHanded({"zuvodozude://quendaldaiios$$ABC"}).url);
  for (const std::vector<std::string>& links :
       {std::vector<std::string>{}, {"zuvodozude://quendaldaiios$$ABC", "zuvodozude://quendaldaiios$$DEF"}}) {
    const auto checked = LinkArgument::checkHanded(links);
    EXPECT_FALSE(checked.url) << links.size();
    // The refusal gives the count, here 0 or 2.
    EXPECT_NE(checked.refusal.find(std::to_string(links.size()) + " came together"), std::string::npos)
        << checked.refusal;
  }
  // A lone link still has to pass the scheme rule.
  EXPECT_NE(LinkArgument::checkHanded({"https://example.com"}).refusal.find("only links of"),
            std::string::npos);
}

TEST(LinkArgument, ShowsTheStartOfATextWithWhatCannotBeShownEscaped) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Quotes and backslashes are escaped too, so the closing quote stays unambiguous. At 61 bytes,
  // 60 are kept and the dots follow outside the quotes.
  const Case cases[] = {
      {"zuvodozude://a", "\"zuvodozude://a\""},
      {"a\"b\\c\n\x01\xe9", "\"a\\x22b\\x5cc\\x0a\\x01\\xe9\""},
      {std::string(61, 'x'), "\"" + std::string(60, 'x') + "\"..."},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkArgument::shown(c.text), c.want);
}

}  // namespace
