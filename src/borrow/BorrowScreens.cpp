/*
 * Registers the maker that builds the loanApplication screen by calling UserMessageVCtr::create.
 */
#include "borrow/BorrowScreens.h"

#include "borrow/UserMessageVCtr.h"
#include "shell/ScreenFactory.h"

void registerBorrowScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::loanApplication, [] { return UserMessageVCtr::create(); });
}
