/*
 * Holds two shared hooks; calling an empty std::function would throw, hence the checks.
 */
#include "shell/ShellRouting.h"

std::function<void(int tab)> ShellRouting::installTabFrame;
std::function<void()> ShellRouting::gotoInvestView;

void ShellRouting::showTabFrame(int tab) {
  if (installTabFrame) installTabFrame(tab);
}

void ShellRouting::showInvestView() {
  if (gotoInvestView) gotoInvestView();
}
