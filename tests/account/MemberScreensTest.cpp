#include "account/MemberScreens.h"

#include <gtest/gtest.h>

#include "account/JoinVipViewController.h"
#include "shell/ScreenFactory.h"

namespace {

TEST(MemberScreens, TheMemberPagesAreRegistered) {
  registerMemberScreens();
  EXPECT_TRUE(std::dynamic_pointer_cast<JoinVipViewController>(
      ScreenFactory::make(ScreenFactory::Screen::vipMembership)));
  ScreenFactory::resetForTesting();
}

}  // namespace
