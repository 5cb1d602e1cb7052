/*
 * Checks that registerMemberScreens ties five screen ids to makers of the right classes.
 * Registration must come before the first make call, and the test resets the factory at the end so
 * that its makers do not stay for other tests.
 */
#include "account/MemberScreens.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/CheckBiodataVCtr.h"
#include "account/CreditGradeVCtr.h"
#include "account/JoinVipViewController.h"
#include "account/QuendalMoneyVCtr.h"
#include "account/TuiJianViewController.h"
#include "shell/ScreenFactory.h"

namespace {

TEST(MemberScreens, TheMemberPagesAreRegistered) {
  registerMemberScreens();
  EXPECT_TRUE(std::dynamic_pointer_cast<JoinVipViewController>(
      ScreenFactory::make(ScreenFactory::Screen::vipMembership)));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<TuiJianViewController>(ScreenFactory::make(ScreenFactory::Screen::referral)));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<CreditGradeVCtr>(ScreenFactory::make(ScreenFactory::Screen::creditGrade)));
  EXPECT_TRUE(std::dynamic_pointer_cast<QuendalMoneyVCtr>(ScreenFactory::make(ScreenFactory::Screen::coin)));
  // The only screen here made with parameters: titleName and OPT have to travel from the JSON into
  // the list.
  auto list = std::dynamic_pointer_cast<CheckBiodataVCtr>(ScreenFactory::make(
      ScreenFactory::Screen::auditItems, Json{{"titleName", "审核材料积分明细"}, {"OPT", "115"}}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->titleName(), "审核材料积分明细");
  EXPECT_EQ(list->OPT(), "115");
  ScreenFactory::resetForTesting();
}

}  // namespace
