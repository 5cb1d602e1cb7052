/*
 * Hands checkLoanApplication complete and broken applications and compares the reason it returns.
 * application() joins the keys common to all applications with those of one guarantee; g_type, and
 * for type "0" also g_personaltype, decides which guarantee keys belong. Each refused case changes
 * one key of the same accepted personal application, so the reason can be traced to that change.
 */
#include "server-standin/LoanApplicationCheck.h"

#include <gtest/gtest.h>

namespace {

using Params = std::map<std::string, std::string>;

Params application(const Params& guarantee, const std::string& type) {
  // Keys the check does not know are refused, so the request's own keys, such as OPT, nonce and
  // sign, are here to show that they pass.
  Params params = {{"OPT", "3001"},
                   {"id", "10086"},
                   {"name", "林青岚"},
                   {"id_number", "370202198801012345"},
                   {"phone", "13800000000"},
                   {"account_address", "山东省青岛市"},
                   {"residential_address", "山东省青岛市"},
                   {"max_education", "本科"},
                   {"gender", "1"},
                   {"marital_status", "2"},
                   {"is_real", "2"},
                   {"is_car", "1"},
                   {"loan_use", "1"},
                   {"loan_amount", "20"},
                   {"period", "12"},
                   {"g_type", type},
                   {"access_token", "T"},
                   {"nonce", "N"},
                   {"version", "1"},
                   {"sign_type", "MD5"},
                   {"timestamp", "1"},
                   {"sign", "S"}};
  // insert leaves a key that is already present as it is: a guarantee can add keys but cannot
  // replace a common one such as g_type.
  params.insert(guarantee.begin(), guarantee.end());
  return params;
}

const Params kPersonal = {{"g_personaltype", "0"}, {"g_user_count", "1"}, {"g_user_describe", "说明"}};

TEST(LoanApplicationCheck, TakesEachGuaranteeWithItsOwnKeys) {
  EXPECT_EQ(standin::checkLoanApplication(application(kPersonal, "0")), "");
  // The type is "0" as above; g_personaltype "1" is what calls for the enterprise keys in place of
  // the g_user ones.
  EXPECT_EQ(standin::checkLoanApplication(application({{"g_personaltype", "1"},
                                                       {"g_enterprise", "青岚"},
                                                       {"g_enterprise_phone", "1"},
                                                       {"g_enterprise_admin", "王"},
                                                       {"g_enterprise_describe", "好"}},
                                                      "0")),
            "");
  EXPECT_EQ(standin::checkLoanApplication(application({{"g_article_state", "2"},
                                                       {"g_article", "房"},
                                                       {"g_article_address", "青岛"},
                                                       {"g_article_price", "9"}},
                                                      "1")),
            "");
  EXPECT_EQ(standin::checkLoanApplication(
                application({{"z_article", "车"}, {"z_price", "3"}, {"z_article_describe", "新"}}, "2")),
            "");
}

TEST(LoanApplicationCheck, RefusesMissingMisshapenOrForeignKeys) {
  struct Case {
    const char* name;
    Params changes;  // an empty value removes the key
    const char* reason;
  };
  // Whole numbers are checked by their text: "012" is refused for its leading zero although it
  // could be read as 12. Type "3" is reported before the personal keys, which then belong to no
  // known type, are complained about.
  const Case cases[] = {
      {"no name", {{"name", ""}}, "no name"},
      {"no phone", {{"phone", ""}}, "no phone"},
      {"gender 2", {{"gender", "2"}}, "gender is not \"0\" or \"1\""},
      {"purpose 6", {{"loan_use", "6"}}, "loan_use is not a purpose code"},
      {"amount 0", {{"loan_amount", "0"}}, "loan_amount is not a positive whole number"},
      {"amount 2.5", {{"loan_amount", "2.5"}}, "loan_amount is not a positive whole number"},
      {"term 012", {{"period", "012"}}, "period is not a positive whole number"},
      {"province id", {{"province_id", "37"}}, "unexpected key province_id"},
      {"enterprise keys on a personal guarantee", {{"g_enterprise", "青岚"}}, "unexpected key g_enterprise"},
      {"count 4", {{"g_user_count", "4"}}, "g_user_count is not 1, 2 or 3"},
      {"no description", {{"g_user_describe", ""}}, "no g_user_describe"},
      {"type 3", {{"g_type", "3"}}, "g_type is not 0, 1 or 2"},
  };
  for (const auto& c : cases) {
    // A new copy for each case keeps the changes from adding up.
    Params params = application(kPersonal, "0");
    for (const auto& [key, value] : c.changes) {
      if (value.empty()) {
        params.erase(key);
      } else {
        // Replaces a key that is there, such as gender, and adds one that is not, such as
        // province_id.
        params[key] = value;
      }
    }
    EXPECT_EQ(standin::checkLoanApplication(params), c.reason) << c.name;
  }
}

}  // namespace
