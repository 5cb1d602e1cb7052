/*
 * Checks that registerContentScreens makes ScreenFactory build the content module's own classes
 * for the news list, help centre, message box and welfare screens.
 */
#include "content/ContentScreens.h"

#include <gtest/gtest.h>

#include "content/HelpAndFeedbackCtr.h"
#include "content/NewsViewController.h"
#include "content/SystemMessageViewController.h"
#include "content/WelfareVCtr.h"
#include "shell/ScreenFactory.h"

namespace {

TEST(ContentScreens, TheAccountMenusNewsAndHelpRowsGetTheRealScreens) {
  registerContentScreens();
  EXPECT_TRUE(
      std::dynamic_pointer_cast<NewsViewController>(ScreenFactory::make(ScreenFactory::Screen::newsList)));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<HelpAndFeedbackCtr>(ScreenFactory::make(ScreenFactory::Screen::helpCentre)));
  EXPECT_TRUE(std::dynamic_pointer_cast<SystemMessageViewController>(
      ScreenFactory::make(ScreenFactory::Screen::messageBox)));
  EXPECT_TRUE(std::dynamic_pointer_cast<WelfareVCtr>(ScreenFactory::make(ScreenFactory::Screen::welfare)));
  // The registrations live in the factory and not in this test, so they are cleared for the tests
  // that follow.
  ScreenFactory::resetForTesting();
}

}  // namespace
