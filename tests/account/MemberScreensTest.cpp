#include "account/MemberScreens.h"

#include <gtest/gtest.h>

#include "account/CreditGradeVCtr.h"
#include "account/JoinVipViewController.h"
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
  ScreenFactory::resetForTesting();
}

}  // namespace
