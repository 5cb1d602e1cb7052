#include "transfer/TransferScreens.h"

#include "shell/ScreenFactory.h"
#include "transfer/A3ThreeViewController.h"

void registerTransferScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::transferMarket,
                          [] { return A3ThreeViewController::create(); });
}
