#pragma once

#include <string>

namespace host {

// A small window saying why the application could not start, for a person who started it from the menu
// and sees no terminal: the reason (which names the file or folder at fault) and a button that closes it.
class StartFailureWindow {
 public:
  // Shows `reason` under the title and runs the toolkit until the person closes the window (its button,
  // Escape, Enter or the title bar). False, at once, when there is no display to show it on. Loads the
  // toolkit, so headless runs never call it.
  static bool show(const std::string& applicationId, const std::string& reason);
};

}  // namespace host
