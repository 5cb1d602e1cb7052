#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// Where the frame gets the screens it shows but does not own: the three tab roots and the screens its
// shortcuts open. The screens themselves live in their own subsystems and are built after the frame, so
// the application registers a maker for each when it starts (`setMaker`). Until a maker is registered,
// `make` gives a plain white controller titled with the screen's class name (`nameOf`), which keeps the
// frame usable, and testable, on its own.
class ScreenFactory {
 public:
  enum class Screen {
    home,             // HomeViewController, the first tab
    investMarket,     // DiscoverViewController, the second tab
    account,          // ProfileViewController, the third tab
    referral,         // TuiJianViewController
    taskList,         // MyTaskVCtr
    loanApplication,  // UserMessageVCtr
    login,            // LoginViewController
    escrowAccount,    // WebBankViewController, the escrow-account opening page
  };
  using Maker = std::function<std::shared_ptr<ui::ViewController>()>;

  // An empty maker brings the default back.
  static void setMaker(Screen screen, Maker maker);
  // A fresh controller on every call.
  static std::shared_ptr<ui::ViewController> make(Screen screen);
  static std::string nameOf(Screen screen);
  // Back to the defaults for every screen (between tests).
  static void resetForTesting();
};
