/*
 * Hands ScreenFactory the functions that build six screens, so that a screen can be opened by its
 * Screen value alone. No screen is built here; a maker calls create() when it is run. Five makers
 * take nothing, the redemption page's takes JSON.
 */
#include "content/ContentScreens.h"

#include "content/ErWeiMaVCtr.h"
#include "content/HelpAndFeedbackCtr.h"
#include "content/MyTaskVCtr.h"
#include "content/NewsViewController.h"
#include "content/SystemMessageViewController.h"
#include "content/WelfareVCtr.h"
#include "platform/base/value.h"
#include "shell/ScreenFactory.h"

void registerContentScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::newsList, [] { return NewsViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::helpCentre, [] { return HelpAndFeedbackCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::taskList, [] { return MyTaskVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::messageBox,
                          [] { return SystemMessageViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::welfare, [] { return WelfareVCtr::create(); });
  // The ids are set before the page is handed over, because ErWeiMaVCtr sends tubId as soon as its
  // view loads.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::redemptionCode, [](const Json& arguments) {
    auto page = ErWeiMaVCtr::create();
    page->setTubId(base::textOf(arguments, "tubId"));
    page->setUserId(base::textOf(arguments, "userId"));
    page->setTypeId(base::textOf(arguments, "typeId"));
    return page;
  });
}
