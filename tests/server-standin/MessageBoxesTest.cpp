/*
 * Puts a MessageBoxes on top of a FixtureStore: the store gives the sample answer and the box
 * reworks it by the changes it remembers. Codes 81 and 136 read a page and a single message, 82
 * deletes, 85 marks as read and 86 as unread. A change counts only once the store's answer to it
 * has gone through remember(). The changes are kept in the box, not in the fixtures, so the steps
 * of a test build on each other and every test starts with a new box.
 */
#include "server-standin/MessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/value.h"
#include "server-standin/FixtureStore.h"

namespace standin {
namespace {

// The shipped sample box of "10086": messages 501 to 513, ten to a page.
class MessageBoxesTest : public ::testing::Test {
 protected:
  Json read(const MessageBoxes::Params& params) {
    const auto found = store_.answerFor(params.at("OPT"), params);
    // ASSERT cannot be used in a function that returns a value, so a missing answer is noted here
    // and an empty object takes its place below.
    EXPECT_TRUE(found.answer) << params.at("OPT");
    return boxes_.answerFor(params.at("OPT"), params, found.answer.value_or(Json::object()), fixtures());
  }
  Json page(const std::string& user, int number) {
    return read({{"OPT", "81"}, {"id", user}, {"currPage", std::to_string(number)}});
  }
  std::vector<std::int64_t> idsOn(const std::string& user, int number) {
    std::vector<std::int64_t> ids;
    const Json answer = page(user, number);
    // Two keys share a name: the outer "page" is an object, and its own "page" is the list of
    // messages.
    for (const auto& item : base::listOf(base::objectOf(answer, "page"), "page"))
      ids.push_back(base::integerValue(item, "id"));
    return ids;
  }
  std::string statusOf(std::int64_t id) {
    // Two pages of ten hold all 13 messages. The text returned for a missing one equals no status,
    // so a comparison with it fails.
    for (int number = 1; number <= 2; ++number) {
      const Json answer = page("10086", number);
      for (const auto& item : base::listOf(base::objectOf(answer, "page"), "page"))
        if (base::integerValue(item, "id") == id) return base::textOf(item, "read_status");
    }
    return "<gone>";
  }
  // Sends a change as the server would answer it, and lets the box take note of the answer.
  void change(const std::string& opt, const std::string& user, const std::string& ids) {
    const MessageBoxes::Params params{{"OPT", opt}, {"id", user}, {"ids", ids}};
    const auto found = store_.answerFor(opt, params);
    // This leaves only change(), not the test that called it.
    ASSERT_TRUE(found.answer);
    boxes_.remember(opt, params, *found.answer);
  }
  // Gives the box a way to look up other pages than the one asked for: with 501 and 503 deleted,
  // page 1 has to take in 511 and 512 from the second.
  MessageBoxes::FixtureAnswer fixtures() {
    return [this](const std::string& opt, const MessageBoxes::Params& params) {
      return store_.answerFor(opt, params).answer;
    };
  }
  // Both ends are included: range(501, 510) gives ten ids.
  static std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> ids;
    for (auto id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  }

  FixtureStore store_{(base::Bundle::defaultResourceDirectory() / "standin").string()};
  MessageBoxes boxes_;
};

TEST_F(MessageBoxesTest, DeletedMessagesLeaveAndTheLaterOnesMoveUpOntoTheirPages) {
  ASSERT_EQ(idsOn("10086", 1), range(501, 510));
  struct Step {
    const char* deleted;
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> second;
    int total;
  };
  // Each step deletes from what the last one left. Of 13 messages the first takes two, so 11
  // remain: ten on page 1, and 513 alone on page 2.
  const Step steps[] = {
      {"501,503", {502, 504, 505, 506, 507, 508, 509, 510, 511, 512}, {513}, 11},
      // Ids that are no ids are passed over; the others still go.
      {"x,,504abc,504", {502, 505, 506, 507, 508, 509, 510, 511, 512, 513}, {}, 10},
      {"502,505,506,507,508,509,510,511,512", {513}, {}, 1},
      {"513", {}, {}, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.deleted);
    change("82", "10086", step.deleted);
    EXPECT_EQ(idsOn("10086", 1), step.first);
    EXPECT_EQ(idsOn("10086", 2), step.second);
    EXPECT_TRUE(idsOn("10086", 3).empty());
    const Json first = page("10086", 1);
    EXPECT_EQ(base::intValue(first, "totalNum"), step.total);
    EXPECT_EQ(base::textOf(first, "error"), "0");
  }
}

TEST_F(MessageBoxesTest, OnlyAcceptedChangesOfTheUsersOwnBoxCount) {
  // The whole answer is kept, so a change in a status or in the total would show as well as a
  // missing message.
  const Json untouched = page("10086", 1);
  // The sample server refuses changes of anyone but "10086".
  change("82", "10087", "501,502");
  change("85", "10087", "501");
  EXPECT_EQ(page("10086", 1), untouched);
  EXPECT_TRUE(idsOn("10087", 1).empty());

  change("85", "10086", "501,509");
  change("86", "10086", "503");
  struct Case {
    std::int64_t id;
    const char* status;
  };
  // 502 and 504 were never marked and show the status their fixture gives them.
  for (const auto& c :
       {Case{501, "已读"}, Case{509, "已读"}, Case{503, "未读"}, Case{502, "未读"}, Case{504, "已读"}})
    EXPECT_EQ(statusOf(c.id), c.status) << c.id;
  change("86", "10086", "501");
  EXPECT_EQ(statusOf(501), "未读") << "the last mark counts";
}

TEST_F(MessageBoxesTest, PositionsOfSingleMessagesFollowTheBox) {
  change("82", "10086", "502");
  change("85", "10086", "501");
  struct Case {
    const char* index;
    const char* status;
    int error;
    std::int64_t id;
    int position;
    bool up;
    bool down;
  };
  // Without 502 the box holds 12 messages: 501 at position 1, 503 at 2 and 513 at 12. Status "0"
  // asks for the index itself, "1" for the one after and "2" for the one before, so index 3 with
  // "2" gives 503, and index 12 with "1" finds nothing.
  const Case cases[] = {
      {"1", "0", 0, 501, 1, false, true},
      {"1", "1", 0, 503, 2, true, true},
      {"3", "2", 0, 503, 2, true, true},
      {"12", "0", 0, 513, 12, true, false},
      {"12", "1", 1, 0, 0, false, false},
      {"1", "2", 1, 0, 0, false, false},
      // Indexes at the ends of the int64 range, one step from leaving it.
      {"9223372036854775807", "1", 1, 0, 0, false, false},
      {"-9223372036854775808", "2", 1, 0, 0, false, false},
      {"99999999999999999999", "1", 1, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + "/" + c.status);
    const Json answer =
        read({{"OPT", "136"}, {"user_id", "10086"}, {"index", c.index}, {"status", c.status}});
    ASSERT_EQ(base::intValue(answer, "error"), c.error);
    if (c.error != 0) {
      EXPECT_EQ(base::textOf(answer, "msg"), "消息不存在");
      continue;
    }
    EXPECT_EQ(base::integerValue(base::objectOf(answer, "page"), "id"), c.id);
    EXPECT_EQ(base::intValue(answer, "index"), c.position);
    EXPECT_EQ(base::boolValue(answer, "up"), c.up);
    EXPECT_EQ(base::boolValue(answer, "down"), c.down);
  }
  // The mark made through the list's code also shows when the message is read singly.
  const Json first = read({{"OPT", "136"}, {"user_id", "10086"}, {"index", "1"}, {"status", "0"}});
  EXPECT_EQ(base::textOf(base::objectOf(first, "page"), "read_status"), "已读");
}

TEST_F(MessageBoxesTest, AFixtureThatAnswersEveryPageAlikeEnds) {
  // This answer is the same for every page number, so no empty page ever tells the box to stop
  // collecting. Once 1 is deleted, 2 must appear once and not again on page 2.
  const Json same = {
      {"error", 0},
      {"page", {{"page", Json::array({{{"id", 1}, {"title", "a"}}, {{"id", 2}, {"title", "b"}}})}}}};
  store_.set("81", same);
  // Only code 81 was replaced, so the deletion is still answered by the shipped fixture.
  change("82", "10086", "1");
  EXPECT_EQ(idsOn("10086", 1), std::vector<std::int64_t>{2});
  EXPECT_TRUE(idsOn("10086", 2).empty());
}

}  // namespace
}  // namespace standin
