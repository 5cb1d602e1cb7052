#include "content/ContentScreens.h"

#include "content/HelpAndFeedbackCtr.h"
#include "content/MyTaskVCtr.h"
#include "content/NewsViewController.h"
#include "shell/ScreenFactory.h"

void registerContentScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::newsList, [] { return NewsViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::helpCentre, [] { return HelpAndFeedbackCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::taskList, [] { return MyTaskVCtr::create(); });
}
