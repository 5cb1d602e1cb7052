#include "transfer/TransferScreens.h"

#include <gtest/gtest.h>

#include "shell/ScreenFactory.h"
#include "transfer/A3ThreeViewController.h"

namespace {

TEST(TransferScreens, RegistrationGivesTheMarketItsTransferPage) {
  ScreenFactory::resetForTesting();
  EXPECT_FALSE(std::dynamic_pointer_cast<A3ThreeViewController>(
      ScreenFactory::make(ScreenFactory::Screen::transferMarket)));
  registerTransferScreens();
  auto page = ScreenFactory::make(ScreenFactory::Screen::transferMarket);
  EXPECT_TRUE(std::dynamic_pointer_cast<A3ThreeViewController>(page));
  EXPECT_FALSE(page->isViewLoaded()) << "the page's list loads only when the market shows it";
  ScreenFactory::resetForTesting();
}

}  // namespace
