/*
 * Turns a server answer in JSON into the applicant's record and the pick lists shown beside it.
 * Each fromAnswer starts from an empty value and fills it key by key, and the lists are kept in
 * tables ordered by id. citiesOf and itemsOf then copy a table out as a plain vector, which stays
 * valid when the table changes.
 */
#include "borrow/AccountInfo.h"

#include <nlohmann/json.hpp>

#include "platform/base/value.h"

namespace {

// Ids and codes come as numbers or decimal texts; the server's values fit 32 bits.
std::int64_t idOf(const Json& object, const char* key) {
  return base::intValue(object, key);
}

// Entries that are not objects are skipped without ending the list. The province id is 0, as these
// lists do not belong to a province.
void fileItems(const Json& answer, const char* key, AccountItemTable& table) {
  for (const Json& entry : base::listOf(answer, key)) {
    if (!entry.is_object()) continue;
    AccountItem item{idOf(entry, "id"), 0, base::textOf(entry, "name")};
    table[item.rowId] = item;
  }
}

}  // namespace

AccountInfo AccountInfo::fromAnswer(const Json& answer) {
  AccountInfo info;
  info.realName = base::textOf(answer, "realName");
  info.idNo = base::textOf(answer, "idNo");
  info.cellPhone1 = base::textOf(answer, "cellPhone1");
  info.cellPhone2 = base::textOf(answer, "cellPhone2");
  info.email = base::textOf(answer, "email");
  info.sex = base::textOf(answer, "sex");
  info.higtestEdu = idOf(answer, "higtestEdu");
  info.housrseStatus = idOf(answer, "housrseStatus");
  info.maritalStatus = idOf(answer, "maritalStatus");
  info.registedPlaceCity = idOf(answer, "registedPlaceCity");
  info.registedPlacePro = idOf(answer, "registedPlacePro");
  // This key starts with a capital, unlike its neighbours.
  info.carStatus = idOf(answer, "CarStatus");
  info.age = idOf(answer, "age");
  info.isAddBaseInfo = base::boolValue(answer, "isAddBaseInfo");
  // Only 男 gives 1; any other text, like an absent or null value, leaves 0.
  if (answer.is_object() && answer.contains("sex") && !answer["sex"].is_null()) {
    info.sexId = info.sex == "男" ? 1 : 0;
  }
  // Must follow the reading of the registered place, since it copies those values.
  info.residencePlacePro = info.registedPlacePro;
  info.residencePlaceCity = info.registedPlaceCity;
  return info;
}

AccountPickLists AccountPickLists::fromAnswer(const Json& answer) {
  AccountPickLists lists;
  fileItems(answer, "provinceList", lists.provinces);
  for (const Json& entry : base::listOf(answer, "cityList")) {
    if (!entry.is_object()) continue;
    AccountItem city{idOf(entry, "id"), idOf(entry, "province_id"), base::textOf(entry, "name")};
    // Each city is filed twice: id 5 of province 2 lands in citiesByProvince[2][5] and
    // allCities[5]. The province's table is created by its first city, even if provinceList does
    // not name that province.
    lists.citiesByProvince[city.provinceId][city.rowId] = city;
    lists.allCities[city.rowId] = city;
  }
  fileItems(answer, "housesList", lists.houses);
  fileItems(answer, "carList", lists.cars);
  fileItems(answer, "maritalsList", lists.marriages);
  fileItems(answer, "educationsList", lists.educations);
  return lists;
}

std::vector<AccountItem> AccountPickLists::citiesOf(std::int64_t provinceId) const {
  // find leaves the map unchanged, where operator[] would add an empty table for an unknown
  // province.
  const auto found = citiesByProvince.find(provinceId);
  return found == citiesByProvince.end() ? std::vector<AccountItem>() : itemsOf(found->second);
}

std::vector<AccountItem> itemsOf(const AccountItemTable& table) {
  std::vector<AccountItem> items;
  items.reserve(table.size());
  for (const auto& [id, item] : table) items.push_back(item);
  return items;
}
