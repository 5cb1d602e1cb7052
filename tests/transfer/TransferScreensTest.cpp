/*
 * Checks the factory entries that registerTransferScreens() adds, by asking for screens by key and
 * casting the result. The factory is shared by the whole process, so each test empties it,
 * registers, and empties it again at its end. The screens are made but not shown, which is what
 * the checks of isViewLoaded() rely on.
 */
#include "transfer/TransferScreens.h"

#include <gtest/gtest.h>

#include "shell/ScreenFactory.h"
#include "transfer/A3ThreeViewController.h"
#include "transfer/CreditorViewController.h"
#include "transfer/FinancialTransferVCtr.h"
#include "transfer/TheTransferViewController.h"

namespace {

TEST(TransferScreens, RegistrationGivesTheMarketItsTransferPage) {
  ScreenFactory::resetForTesting();
  // Without registration the key gives no transfer page, so the success further down is due to the
  // registration call.
  EXPECT_FALSE(std::dynamic_pointer_cast<A3ThreeViewController>(
      ScreenFactory::make(ScreenFactory::Screen::transferMarket)));
  registerTransferScreens();
  auto page = ScreenFactory::make(ScreenFactory::Screen::transferMarket);
  EXPECT_TRUE(std::dynamic_pointer_cast<A3ThreeViewController>(page));
  EXPECT_FALSE(page->isViewLoaded()) << "the page's list loads only when the market shows it";
  ScreenFactory::resetForTesting();
}

TEST(TransferScreens, DetailsAndTheClaimFormOpenWithTheGivenIdAsNumberOrText) {
  ScreenFactory::resetForTesting();
  registerTransferScreens();
  // Number and text must both arrive as the integer 501, whichever form the opener has at hand.
  for (const Json& id : {Json(501), Json("501")}) {
    SCOPED_TRACE(id.dump());
    auto detail = std::dynamic_pointer_cast<CreditorViewController>(
        ScreenFactory::make(ScreenFactory::Screen::transferDetail, Json{{"id", id}, {"borrowId", 988}}));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->ID(), 501);
    // Compared as Json, so the type counts too: the number 988 passes, the text "988" would not.
    EXPECT_EQ(detail->borrowID(), Json(988));
    auto older = std::dynamic_pointer_cast<TheTransferViewController>(
        ScreenFactory::make(ScreenFactory::Screen::olderTransferDetail, Json{{"id", id}}));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->ID(), 501);
    auto form = std::dynamic_pointer_cast<FinancialTransferVCtr>(
        ScreenFactory::make(ScreenFactory::Screen::claimTransferForm, Json{{"id", id}}));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->ID(), 501);
    EXPECT_FALSE(form->isViewLoaded()) << "nothing is asked before the opener shows it";
  }
  ScreenFactory::resetForTesting();
}

}  // namespace
