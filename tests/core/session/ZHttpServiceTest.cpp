/*
 * Runs the user refresh of ZHttpService against the fixture's server and checks what it touches:
 * the request, the shared user record, the stored marks and the posted notification. Each refresh
 * test first stores a user id, since the request carries that id and is not sent without one. It
 * then queues an answer and turns the main run loop until that answer has been handled. The login
 * test instead combines a status flag with the stored deadline under the manual clock.
 */
#include "core/session/ZHttpService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "platform/base/NotificationCenter.h"
#include "support/ServerFixture.h"

namespace {

class ZHttpServiceTest : public support::ServerFixture {
 protected:
  // Refreshes against an answer and waits until it has been handled.
  void refreshWith(const Json& answer) {
    server_->enqueue("1009", {.answer = answer});
    // Earlier requests stay in the server's list, so a test that refreshes in a loop must wait for
    // one more than before: the second round starts at 1 and waits for 2.
    const size_t before = server_->requestsWithOpt("1009").size();
    ZHttpService::instance().getUserInfo();
    ASSERT_TRUE(runUntil([&] { return server_->requestsWithOpt("1009").size() >= before + 1; }));
    // The request's arrival only shows that the server was reached; running until idle lets the
    // answer be handled before the caller checks its effects.
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  }
  // Gives a complete successful answer in which the passed fields replace those of the same name
  // and the rest stay. Numbers and strings are mixed, so reading both forms is covered: 880000
  // ends up in the record as "880000" and 90 as "90".
  Json answer(Json changes = Json::object()) {
    Json a = {{"error", 0},
              {"username", "小明"},
              {"headImg", "/images/a.png"},
              {"creditRating", "https://img.example/b.png"},
              {"availableBalance", 1234.5},
              {"auditmaticStatu", "1"},
              {"ipsAcctNo", "12345678"},
              {"creditLimit", 880000},
              {"vipStatus", "1"},
              {"receive_interest", "12.00"},
              {"receive_corpus", "3000"},
              {"creditScore", 90},
              {"auditmaticId", 17}};
    a.update(changes);
    return a;
  }
};

TEST_F(ZHttpServiceTest, RefreshFillsTheRecordMarksAndPosts) {
  AppDefaultUtil::sharedInstance().setDefaultUserId("1021");
  std::string postedName;
  auto observer = base::NotificationCenter::defaultCenter().observe(
      "updateUserInfo", [&](const auto& n) { postedName = std::any_cast<std::string>(n.object); });
  refreshWith(answer());

  auto sent = server_->requestsWithOpt("1009");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("id"), "1021");
  auto r = UserInfoHolder::userInfo();
  EXPECT_EQ(r->userId(), "1021");
  EXPECT_EQ(r->userName(), "小明");
  // A path that starts with a slash is joined to the server's address, while the full https
  // address on the next line is kept as it came.
  EXPECT_EQ(r->userImg(), server_->baseAddress() + "/images/a.png");
  EXPECT_EQ(r->userCreditRating(), "https://img.example/b.png");
  EXPECT_EQ(r->userLimit(), "880000");
  EXPECT_EQ(r->availableBalance(), "1234.5");
  EXPECT_EQ(r->creditScore(), "90");
  EXPECT_EQ(r->auditmaticId(), "17");
  // Neither this value nor the device type is among the answer's fields, so they do not come from
  // the server.
  EXPECT_EQ(r->isLogin(), "1");
  EXPECT_EQ(r->deviceType(), "2");
  auto& store = AppDefaultUtil::sharedInstance();
  EXPECT_EQ(store.getDefaultUserAccound(), "1234.5");
  EXPECT_TRUE(store.isBankAccount());
  EXPECT_TRUE(store.isAuditmaticStatu());
  EXPECT_EQ(postedName, "小明");
  // A remembered user is not a logged-in one.
  EXPECT_FALSE(ZHttpService::isLogin());
  EXPECT_EQ(ZHttpService::instance().userInfo().value("username", ""), "小明");
}

TEST_F(ZHttpServiceTest, MarksFollowTheAnswer) {
  AppDefaultUtil::sharedInstance().setDefaultUserId("1021");
  struct Case {
    Json changes;
    bool bank;
    bool automatic;
  } cases[] = {
      {{{"ipsAcctNo", "1234567"}, {"auditmaticStatu", "0"}}, false, false},
      {{{"ipsAcctNo", ""}, {"auditmaticStatu", 0}}, false, false},
      {{{"ipsAcctNo", 12345678}, {"auditmaticStatu", 1}}, true, true},
  };
  // The marks carry over from one case to the next, so the last case shows them being switched on
  // again after two that leave them off. Seven digits give no bank mark and eight do, and a number
  // counts like a string.
  for (const auto& c : cases) {
    refreshWith(answer(c.changes));
    EXPECT_EQ(AppDefaultUtil::sharedInstance().isBankAccount(), c.bank) << c.changes.dump();
    EXPECT_EQ(AppDefaultUtil::sharedInstance().isAuditmaticStatu(), c.automatic) << c.changes.dump();
  }
}

TEST_F(ZHttpServiceTest, ImageAddressesFromTheServerAreCheckedBeforeUse) {
  AppDefaultUtil::sharedInstance().setDefaultUserId("1021");
  struct Case {
    const char* headImg;
    std::string want;
  } cases[] = {
      {"http://img.example/a.png", "http://img.example/a.png"},
      {"/a//b.png", ""},
      {"@evil.example/a.png", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The record is shared between cases, so a refused address has to empty the image left by the
    // case before, not just skip it. The entry starting with @ would, if joined to the server's
    // address, turn that address into user info and the name after the @ into the host.
    refreshWith(answer({{"headImg", c.headImg}}));
    EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), c.want) << c.headImg;
  }
}

TEST_F(ZHttpServiceTest, RefusedRefreshChangesNothing) {
  AppDefaultUtil::sharedInstance().setDefaultUserId("1021");
  // Set beforehand because the refused answer carries an empty ipsAcctNo, which would clear the
  // mark if it were applied. The error code is the string "1" here, while the successful answer
  // has the number 0.
  AppDefaultUtil::sharedInstance().setBankAccount(true);
  int posts = 0;
  auto observer =
      base::NotificationCenter::defaultCenter().observe("updateUserInfo", [&](const auto&) { ++posts; });
  refreshWith(Json{{"error", "1"}, {"msg", "失败"}, {"username", "x"}, {"ipsAcctNo", ""}});
  EXPECT_EQ(posts, 0);
  EXPECT_TRUE(AppDefaultUtil::sharedInstance().isBankAccount());
  EXPECT_EQ(UserInfoHolder::userInfo()->userName(), "");
}

TEST_F(ZHttpServiceTest, NoRememberedUserSendsNothing) {
  ZHttpService::instance().getUserInfo();
  // The first call runs with no stored id and the second with an empty one; both must stop before
  // a request is made.
  AppDefaultUtil::sharedInstance().setDefaultUserId("");
  ZHttpService::instance().getUserInfo();
  // Gives a request sent by mistake the time to reach the server before the list is checked.
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(2.0));
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(ZHttpServiceTest, LoginHoldsUntilTheDeadline) {
  EXPECT_FALSE(ZHttpService::isLogin());
  // The status flag alone is not enough; login also needs a deadline that lies ahead.
  ZHttpService::instance().setIsLoginStatus(true);
  EXPECT_TRUE(ZHttpService::isNotLogin());  // a deadline never set counts as passed
  AppDefaultUtil::sharedInstance().loginTimeoutTime(clock_->now() + 3600);
  EXPECT_TRUE(ZHttpService::isLogin());
  clock_->set(clock_->now() + 3601);
  EXPECT_TRUE(ZHttpService::isNotLogin());
}

TEST(UserInfoHolder, NeverGivesNothing) {
  // Storing null resets the holder. The next read creates an empty record and keeps it, which is
  // why the second read returns the same pointer.
  UserInfoHolder::setUserInfo(nullptr);
  auto first = UserInfoHolder::userInfo();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(UserInfoHolder::userInfo(), first);
  // Marks the first record, so that the empty id after the second reset proves a new record was
  // made.
  first->setUserId("9");
  UserInfoHolder::setUserInfo(nullptr);
  EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "");
}

}  // namespace
