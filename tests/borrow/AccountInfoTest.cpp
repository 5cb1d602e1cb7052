/*
 * Feeds hand-built JSON answers to the two fromAnswer functions and checks the record and the pick
 * lists that come out. No window or server takes part, so each test stands alone. The answers mix
 * numbers, numeric texts, nulls and values of the wrong type, and the expectations pin that each
 * becomes a usable value or an empty one instead of an error.
 */
#include "borrow/AccountInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Keeps the order of the items, so one comparison checks both which names a list holds and how
// they are sorted.
std::vector<std::string> namesOf(const std::vector<AccountItem>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.name);
  return names;
}

TEST(AccountInfo, GenderOfTheAnswerPicksItsSegment) {
  struct Case {
    const char* name;
    Json sex;  // null: the key is missing
    std::int64_t sexId;
  };
  // Unknown text and a missing key both give 0, the id of 女 as well, so a sexId of 0 alone does
  // not tell these cases apart.
  const Case cases[] = {{"男", "男", 1}, {"女", "女", 0}, {"other text", "保密", 0}, {"null", Json(), 0}};
  for (const auto& c : cases) {
    Json answer = {{"error", 0}};
    // A null case leaves the key out altogether; a key that is present with a null value is a
    // separate input, checked after the loop.
    if (!c.sex.is_null()) answer["sex"] = c.sex;
    EXPECT_EQ(AccountInfo::fromAnswer(answer).sexId, c.sexId) << c.name;
  }
  EXPECT_EQ(AccountInfo::fromAnswer(Json{{"sex", nullptr}}).sexId, 0);
}

TEST(AccountInfo, RecordTakesIdsAsNumbersOrTextsAndStartsTheResidenceAtTheRegisteredPlace) {
  const Json answer = {{"realName", "林青岚"},
                       {"idNo", "370202198801012345"},
                       {"cellPhone1", "13800000000"},
                       {"higtestEdu", "6"},
                       {"housrseStatus", 2},
                       {"maritalStatus", "2"},
                       {"CarStatus", 1},
                       {"carStatus", 3},
                       {"registedPlacePro", 37},
                       {"registedPlaceCity", "3702"},
                       {"age", "38"},
                       {"isAddBaseInfo", true}};
  const AccountInfo info = AccountInfo::fromAnswer(answer);
  EXPECT_EQ(info.realName, "林青岚");
  EXPECT_EQ(info.higtestEdu, 6);
  EXPECT_EQ(info.housrseStatus, 2);
  EXPECT_EQ(info.maritalStatus, 2);
  EXPECT_EQ(info.carStatus, 1) << "the server spells the car key with a capital";
  EXPECT_EQ(info.registedPlacePro, 37);
  EXPECT_EQ(info.registedPlaceCity, 3702);
  // The answer holds no residence key, so 37 and 3702 can only have come from the registered
  // place.
  EXPECT_EQ(info.residencePlacePro, 37);
  EXPECT_EQ(info.residencePlaceCity, 3702);
  EXPECT_EQ(info.age, 38);
  EXPECT_TRUE(info.isAddBaseInfo);

  // A null text becomes empty, while a text that is no number and a missing id both become 0.
  const AccountInfo empty = AccountInfo::fromAnswer(Json{{"realName", nullptr}, {"higtestEdu", "abc"}});
  EXPECT_EQ(empty.realName, "");
  EXPECT_EQ(empty.higtestEdu, 0);
  EXPECT_EQ(empty.registedPlacePro, 0);
}

TEST(AccountPickLists, ListsComeInTheOrderOfTheServersIdsAndALaterDuplicateWins) {
  const Json answer = {
      {"provinceList",
       {{{"id", 37}, {"name", "山东省"}},
        {{"id", "11"}, {"name", "北京市"}},
        {{"id", 31}, {"name", "上海市"}}}},
      {"educationsList",
       {{{"id", 6}, {"name", "大学本科(旧)"}}, {{"id", 3}, {"name", "高中"}}, {{"id", 6}, {"name", "本科"}}}},
      {"maritalsList", "not a list"},
      {"carList", {{{"id", 2}, {"name", "有车"}}, "not an entry", nullptr}}};
  const AccountPickLists lists = AccountPickLists::fromAnswer(answer);
  EXPECT_EQ(namesOf(itemsOf(lists.provinces)), (std::vector<std::string>{"北京市", "上海市", "山东省"}));
  // Id 6 arrives twice: the later 本科 replaces 大学本科(旧), and id 3 sorts before it although it came
  // second.
  EXPECT_EQ(namesOf(itemsOf(lists.educations)), (std::vector<std::string>{"高中", "本科"}));
  // A text where a list is expected and a key that is absent end the same way, as an empty list.
  EXPECT_TRUE(lists.marriages.empty());
  EXPECT_TRUE(lists.houses.empty());
  // Entries that are not objects are skipped one by one; the valid entry beside them survives.
  EXPECT_EQ(namesOf(itemsOf(lists.cars)), (std::vector<std::string>{"有车"}));
}

TEST(AccountPickLists, CitiesAreFiledUnderTheirProvinceAndAmongAllCities) {
  const Json answer = {{"cityList",
                        {{{"id", 3702}, {"province_id", 37}, {"name", "青岛市"}},
                         {{"id", "3701"}, {"province_id", "37"}, {"name", "济南市"}},
                         {{"id", 1101}, {"province_id", 11}, {"name", "北京市"}}}}};
  const AccountPickLists lists = AccountPickLists::fromAnswer(answer);
  // 3701 arrives after 3702, and as a text, yet it is filed under the numeric province 37 and
  // comes first.
  EXPECT_EQ(namesOf(lists.citiesOf(37)), (std::vector<std::string>{"济南市", "青岛市"}));
  EXPECT_EQ(lists.citiesOf(37)[0].provinceId, 37);
  EXPECT_EQ(namesOf(lists.citiesOf(11)), (std::vector<std::string>{"北京市"}));
  EXPECT_TRUE(lists.citiesOf(31).empty());
  EXPECT_EQ(lists.allCities.size(), 3u);
  EXPECT_EQ(lists.allCities.at(3701).name, "济南市");
}

}  // namespace
