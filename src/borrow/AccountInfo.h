#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Json.h"

// One entry of a pick list of the applicant's data: a province, a city, an education level, a marital
// status, a house or a car situation.
struct AccountItem {
  std::int64_t rowId = 0;
  std::int64_t provinceId = 0;  // the province of a city; 0 in the other lists
  std::string name;
};

// A pick list by the server's ids. Keeping it ordered by id shows the entries in the same order on
// every run, whatever order the answer lists them in; a later entry with the same id replaces an
// earlier one.
using AccountItemTable = std::map<std::int64_t, AccountItem>;

// The applicant's record as the server keeps it, updated by every pick of the personal-data step. The
// current residence has fields of its own, so picking it never changes the registered residence.
struct AccountInfo {
  std::string realName;
  std::string idNo;
  std::string cellPhone1;
  std::string cellPhone2;
  std::string email;
  std::string sex;
  std::int64_t sexId = 0;
  std::int64_t higtestEdu = 0;
  std::int64_t housrseStatus = 0;
  std::int64_t maritalStatus = 0;
  std::int64_t carStatus = 0;
  std::int64_t registedPlacePro = 0;
  std::int64_t registedPlaceCity = 0;
  std::int64_t residencePlacePro = 0;
  std::int64_t residencePlaceCity = 0;
  std::int64_t age = 0;
  bool isAddBaseInfo = false;

  // The record of a "1003" answer; the current residence starts as a copy of the registered one.
  static AccountInfo fromAnswer(const Json& answer);
};

// The pick lists of a "1003" answer.
struct AccountPickLists {
  AccountItemTable provinces;
  // Province id -> its cities.
  std::map<std::int64_t, AccountItemTable> citiesByProvince;
  AccountItemTable allCities;
  AccountItemTable educations;
  AccountItemTable marriages;
  AccountItemTable houses;
  AccountItemTable cars;

  static AccountPickLists fromAnswer(const Json& answer);
  // The cities of a province, empty when the answer listed none.
  std::vector<AccountItem> citiesOf(std::int64_t provinceId) const;
};

// The entries of a table in the order of their ids.
std::vector<AccountItem> itemsOf(const AccountItemTable& table);
