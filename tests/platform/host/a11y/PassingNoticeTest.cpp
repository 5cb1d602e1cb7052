#include "platform/host/a11y/PassingNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One sync of the bridge: the overlay's text (or an announcement), then whether the focus lands on a
// stand-in of ours, then whether the reader's focus is on one; and what the reader is given, with the
// focus and after it.
struct Sync {
  double at;
  std::string shown;
  std::string announced;
  bool focusLands;
  bool readerOnOurs;
  std::string withFocus;
  std::string now;
};

struct Case {
  const char* name;
  std::vector<Sync> syncs;
};

TEST(PassingNotice, EachNoticeIsGivenToTheReaderOnceWhereItsFocusIs) {
  const double late = host::PassingNotice::kLongestWait + 0.5;
  const Case cases[] = {
      {"new, the focus on ours and still: said now, once while it shows",
       {{0, "购买成功", "", false, true, "", "购买成功"}, {0.5, "购买成功", "", false, true, "", ""}}},
      {"new as the focus lands: said with the focus, no change after",
       {{0, "投标成功", "", true, true, "投标成功", ""}, {0.5, "投标成功", "", false, true, "", ""}}},
      {"new, the focus in a page: waits for the screen change after the overlay went",
       {{0, "购买成功", "", false, false, "", ""},
        {1.5, "", "", false, false, "", ""},
        {1.8, "", "", true, true, "购买成功", ""},
        {2.0, "", "", false, true, "", ""}}},
      {"waiting, the reader's focus comes back to ours without a move: said now",
       {{0, "充值成功", "", false, false, "", ""}, {1, "充值成功", "", false, true, "", "充值成功"}}},
      {"waiting, gone for longer than the wait: dropped",
       {{0, "取现成功", "", false, false, "", ""},
        {1.5, "", "", false, false, "", ""},
        {1.5 + late, "", "", true, true, "", ""}}},
      {"said, gone, shown again: news again",
       {{0, "支付密码错误", "", false, true, "", "支付密码错误"},
        {2, "", "", false, true, "", ""},
        {5, "支付密码错误", "", false, true, "", "支付密码错误"}}},
      {"a newer notice takes the place of one waiting",
       {{0, "请输入账号", "", false, false, "", ""}, {0.5, "请输入密码", "", true, true, "请输入密码", ""}}},
      {"an announcement waits for the focus that the screen change brings",
       {{0, "", "已登录，青岚用户8866", false, false, "", ""},
        {0.4, "", "", true, true, "已登录，青岚用户8866", ""},
        {0.6, "", "", false, true, "", ""}}},
      {"an announcement where the focus is on ours: said now",
       {{0, "", "已登录，青岚用户8866", false, true, "", "已登录，青岚用户8866"}}},
      {"an announcement not taken within the wait: dropped",
       {{0, "", "已登录，青岚用户8866", false, false, "", ""}, {late, "", "", true, true, "", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::PassingNotice notices;
    for (const auto& sync : c.syncs) {
      SCOPED_TRACE(sync.at);
      notices.announced(sync.announced, sync.at);
      notices.shown(sync.shown, sync.at);
      const std::string withFocus = sync.focusLands ? notices.takeWithFocus(sync.at) : std::string();
      EXPECT_EQ(withFocus, sync.withFocus);
      EXPECT_EQ(notices.takeNow(sync.readerOnOurs, sync.at), sync.now);
    }
    EXPECT_FALSE(notices.isWaiting()) << "every notice was said or dropped";
  }
}

// Whether the notice taken is still the overlay's on screen: its carrier gets its own description back
// once the overlay went; an announcement's stays while the focus does.
TEST(PassingNotice, ANoticeTakenIsKnownAsTheOverlaysOrAnAnnouncement) {
  host::PassingNotice notices;
  notices.shown("充值成功", 0);
  EXPECT_EQ(notices.takeNow(true, 0), "充值成功");
  EXPECT_TRUE(notices.takenShows());
  notices.shown("", 1.5);
  EXPECT_FALSE(notices.takenShows());
  notices.announced("已登录，青岚用户8866", 2);
  notices.shown("", 2);
  EXPECT_EQ(notices.takeWithFocus(2.2), "已登录，青岚用户8866");
  EXPECT_FALSE(notices.takenShows());
}

}  // namespace
