#include "core/api/ServerReply.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(ServerReply, SuccessIsTheTextOfErrorBeingZero) {
  struct Case {
    Json answer;
    bool want;
  };
  const Case cases[] = {
      {{{"error", 0}}, true},   {{{"error", "0"}}, true},   {{{"error", 0.0}}, true},
      {{{"error", -1}}, false}, {{{"error", "00"}}, false}, {{{"error", nullptr}}, false},
      {Json::object(), false},  {Json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerReply::isSuccess(c.answer), c.want) << c.answer.dump();
}

TEST(ServerReply, MessageFallsBackWhenTheServerGaveNone) {
  struct Case {
    Json answer;
    const char* want;
  };
  const Case cases[] = {
      {{{"msg", "余额不足"}}, "余额不足"},
      {{{"msg", 12}}, "12"},
      {{{"msg", nullptr}}, "x"},
      {{{"msg", ""}}, "x"},
      {Json::object(), "x"},
      {Json::array(), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerReply::messageOf(c.answer, "x"), c.want) << c.answer.dump();
  EXPECT_EQ(ServerReply::messageOf(Json::object()), "服务器繁忙,请稍后再试");
}

}  // namespace
