/*
 * Opens the agreement screen against the test server and reads its web view, title and message.
 * The screen asks with opt 6004 as it opens, so each test sets up the answer or the network state
 * before calling open(). The last test instead pushes the screen onto a presented stack to check
 * the way back.
 */
#include "user/MemberProtocolViewController.h"

#include <gtest/gtest.h>

#include "platform/net/Reachability.h"
#include "user/UserScreenFixture.h"

namespace {

class MemberProtocolViewControllerTest : public support::UserScreenFixture {
 protected:
  std::shared_ptr<MemberProtocolViewController> open() {
    return present(MemberProtocolViewController::create());
  }
};

TEST_F(MemberProtocolViewControllerTest, FetchesTheAgreementOnceAndShowsIt) {
  auto screen = open();
  ASSERT_TRUE(waitForRequests("6004"));
  ASSERT_TRUE(runUntil([&] { return !screen->webView()->html().empty(); }));
  EXPECT_NE(screen->webView()->html().find("第一条"), std::string::npos);
  const auto request = server_->requestsWithOpt("6004").front();
  EXPECT_EQ(request.params.count("name"), 0u);
  EXPECT_EQ(screen->title(), "青岚贷会员服务协议");
  // The extra second gives a repeated fetch time to show up before the requests are counted.
  driver().advance(1);
  EXPECT_EQ(requestCount("6004"), 1u);
}

TEST_F(MemberProtocolViewControllerTest, AnswersWithoutAnAgreementLeaveThePageEmpty) {
  struct Case {
    Json answer;
    const char* message;  // null: no message
  };
  // With error 0, content that is no string is passed over silently. Another error shows the
  // server's msg, or the general busy text when msg is missing.
  const Case cases[] = {
      {Json{{"error", 0}, {"content", nullptr}}, nullptr},
      {Json{{"error", 0}, {"content", 12}}, nullptr},
      {Json{{"error", -4}, {"msg", "协议不存在"}}, "协议不存在"},
      {Json{{"error", -4}}, "服务器繁忙,请稍后再试"},
  };
  std::size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // Without the reset, a silent case would still read the message of an earlier one.
    ui::MessageHUD::reset();
    server_->enqueue("6004", {.answer = c.answer});
    auto screen = open();
    // The server's log grows over the whole loop, so the third case waits for the third request.
    ASSERT_TRUE(waitForRequests("6004", ++asked));
    driver().runUntilIdle();
    EXPECT_EQ(screen->webView()->html(), "");
    EXPECT_EQ(lastMessage(), c.message ? c.message : "");
    presenter_->dismissViewController(false);
  }
}

TEST_F(MemberProtocolViewControllerTest, UnreachableNetworkIsSaid) {
  holdValidToken();
  net::Reachability::shared().forceState(false);
  auto screen = open();
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_EQ(screen->webView()->html(), "");
}

TEST_F(MemberProtocolViewControllerTest, BackPopsToTheScreenThatOpenedIt) {
  auto opener = ui::ViewController::create();
  present(opener);
  // The push needs the stack that present() has put around the opener.
  presentedStack()->pushViewController(MemberProtocolViewController::create(), false);
  driver().runUntilIdle();
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(presentedStack()->topViewController(), opener);
}

}  // namespace
