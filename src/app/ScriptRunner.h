#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "app/Script.h"
#include "platform/testing/Driver.h"

// Plays a script against the running application, on the main loop and its clock, as a person at the
// screen would. Between commands it lets the application settle: posted work done, answers in.
class ScriptRunner {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kFailed = 1;  // a command could not act, or an expected text did not come
  // How long `expect` waits for its text, and how long settling may take, in seconds on the clock.
  static constexpr double kExpectTimeout = 10;
  static constexpr double kSettleTimeout = 10;

  // Shots go to `shotsDir` (the current folder when empty); progress lines and failures to `out`.
  ScriptRunner(std::string shotsDir, std::ostream& out);

  // Stops at the first command that fails; then prints why and every text on screen.
  int run(const Script& script);
  // One command, then the application settles; a failure prints why and every text on screen.
  bool runOne(const ScriptCommand& command);
  // Where `shot` takes its picture from (the window presents its own); by default the screen painted.
  void setShotWriter(std::function<bool(const std::string& path)> writer) { shotWriter_ = std::move(writer); }

 private:
  // What a command came to: done, or why not in a sentence, which the runner prints after the command's
  // word, so that no failed command goes without its reason.
  struct Outcome {
    bool done = true;
    std::string why;
    static Outcome ok() { return {}; }
    static Outcome failed(std::string why) { return {false, std::move(why)}; }
    // A driver's tap, type or swipe: done when it reached its view.
    static Outcome of(const testing::TapResult& result);
  };

  Outcome runCommand(const ScriptCommand& command);
  Outcome tap(const std::string& text);
  Outcome type(const std::string& text);
  Outcome swipe(const std::string& way);
  Outcome expect(const std::string& text);
  Outcome shot(const std::string& name);
  Outcome shortcut(unsigned index);
  Outcome messages();
  Outcome pressReturn();
  // swipe-row, select-row, tap-item, check, uncheck and flip.
  Outcome runControlCommand(const ScriptCommand& command);
  // web-type and web-tap: a script run in the page on screen, through its engine.
  Outcome webCommand(const ScriptCommand& command);
  void settle();
  void printVisibleTexts();

  std::function<bool(const std::string& path)> shotWriter_;
  std::string shotsDir_;
  std::ostream& out_;
  testing::Driver driver_;
};
