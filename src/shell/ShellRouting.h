#pragma once

#include <functional>

// The few ways a screen deep in a flow replaces the whole application frame. The frame's owner installs
// them at start; until then they are empty and the screens that call them do nothing more.
struct ShellRouting {
  static constexpr int kHomeTab = 0;
  static constexpr int kInvestTab = 1;
  static constexpr int kAccountTab = 2;

  // A new tab bar frame, with the given tab selected, as the key window's root.
  static std::function<void(int tab)> installTabFrame;
  // Back to the investment tab, as the application delegate does it.
  static std::function<void()> gotoInvestView;

  // Calls the hook when one is installed.
  static void showTabFrame(int tab);
  static void showInvestView();
};
