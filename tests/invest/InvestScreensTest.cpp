/*
 * Checks which controllers the screen factory makes before and after registration. The makers are
 * state shared by the whole process, so the test resets the factory at both ends.
 */
#include "invest/InvestScreens.h"

#include <gtest/gtest.h>

#include "invest/DiscoverViewController.h"
#include "invest/HomeViewController.h"
#include "shell/ScreenFactory.h"

namespace {

TEST(InvestScreens, RegistrationGivesTheFrameTheHomeAndMarketTabs) {
  ScreenFactory::resetForTesting();
  EXPECT_FALSE(
      std::dynamic_pointer_cast<HomeViewController>(ScreenFactory::make(ScreenFactory::Screen::home)));
  registerInvestScreens();
  auto first = ScreenFactory::make(ScreenFactory::Screen::home);
  EXPECT_TRUE(std::dynamic_pointer_cast<HomeViewController>(first));
  // The first screen is still held here, so a new one cannot reuse its address and pass as
  // different by accident.
  EXPECT_NE(first, ScreenFactory::make(ScreenFactory::Screen::home)) << "a fresh screen on every call";
  EXPECT_TRUE(std::dynamic_pointer_cast<DiscoverViewController>(
      ScreenFactory::make(ScreenFactory::Screen::investMarket)));
  ScreenFactory::resetForTesting();
}

}  // namespace
