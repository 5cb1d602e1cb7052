#include "user/SmsCountdown.h"

#include <gtest/gtest.h>

namespace {

TEST(SmsCountdown, TitlesWriteTheSecondsWithAtLeastTwoDigits) {
  struct Case {
    int seconds;
    const char* title;
  };
  const Case cases[] = {{120, "120秒后重新发送"},
                        {100, "100秒后重新发送"},
                        {99, "99秒后重新发送"},
                        {9, "09秒后重新发送"},
                        {1, "01秒后重新发送"}};
  for (const auto& c : cases) EXPECT_EQ(SmsCountdown::titleForSecondsLeft(c.seconds), c.title) << c.seconds;
}

}  // namespace
