/*
 * Builds several record types from JSON and checks what each field holds afterwards. One answer
 * fills two different types, which shows that each takes only the keys it has fields for. The
 * other tests cover input that is not a dictionary and a field replaced after construction.
 */
#include "invest/KeyValueRecord.h"

#include <gtest/gtest.h>

#include "invest/BorrowIDModel.h"
#include "invest/CrrditorModel.h"
#include "invest/FinancialModel.h"
#include "invest/companyInfoModel.h"

namespace {

TEST(KeyValueRecord, TakesOnlyTheKeysThatNameFieldsAndKeepsTheirKinds) {
  const Json answer = {{"error", 0},
                       {"msg", "成功"},
                       {"opt", 4004},
                       {"shareUrl", "/front/x"},
                       {"title", "青岚稳盈"},
                       {"aprStr", 12},
                       {"period", 6},
                       {"period_unit", "-1"},
                       {"is_debt", nullptr},
                       {"realName", "王**"},
                       {"describeList", Json::array({1})}};
  auto product = FinancialModel::initWithDic(answer);
  EXPECT_EQ(product->title(), "青岚稳盈");
  // Text fields turn numbers into text, so 12 becomes "12" and error 0 becomes "0". The period
  // fields keep the JSON kind they came with.
  EXPECT_EQ(product->aprStr(), "12");
  EXPECT_TRUE(product->period().is_number());
  EXPECT_TRUE(product->period_unit().is_string());
  EXPECT_TRUE(product->is_debt().is_null());
  EXPECT_EQ(product->error(), "0");
  // A key without a field reads as null through valueForKey and as an empty string through
  // textForKey, although the answer contained it.
  EXPECT_TRUE(product->valueForKey("shareUrl").is_null());
  EXPECT_TRUE(product->valueForKey("opt").is_null());
  EXPECT_EQ(product->textForKey("realName"), "");

  auto borrower = CrrditorModel::initWithDic(answer);
  EXPECT_EQ(borrower->realName(), "王**");
  EXPECT_EQ(borrower->describeList().size(), 1u);
  EXPECT_TRUE(borrower->valueForKey("error").is_null());
  EXPECT_TRUE(borrower->valueForKey("title").is_null());
}

TEST(KeyValueRecord, AnythingButADictionaryFillsNothing) {
  // The array holds a dictionary with the matching key "name", which shows that nested
  // dictionaries are not searched.
  for (const Json& notADictionary : {Json(), Json(3), Json("text"), Json::array({Json{{"name", "x"}}})}) {
    auto record = BorrowIDModel::initWithDic(notADictionary);
    EXPECT_EQ(record->name(), "");
    EXPECT_EQ(record->invest_amount(), "");
  }
}

TEST(KeyValueRecord, CompanyLicenceSetAfterwardsReplacesTheOneInside) {
  auto company = companyInfoModel::initWithDic(
      {{"company_name", "甲"}, {"busiCode", "inside"}, {"registered_capital", 500}});
  EXPECT_EQ(company->busiCode(), "inside");
  // Setting null empties the field; it is not ignored, so "inside" must not survive.
  company->setBusiCode(Json());
  EXPECT_EQ(company->busiCode(), "");
  EXPECT_EQ(company->registered_capital(), Json(500));
}

}  // namespace
