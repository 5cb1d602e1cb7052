#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

// A script of the program's headless mode: one driver command a line, read whole before anything runs
// so that a mistake in line 30 stops the run before line 1 touches the screen.
//
//   tap TEXT        taps what shows TEXT (a button of the alert on screen first)
//   type TEXT       types into the text input being edited
//   swipe WAY       swipes the front-most thing that moves that way: left, right, up or down
//   wait SECONDS    lets the application run for that long
//   open-url URL    opens a link, as another application would
//   push JSON       a push message arriving while the application is open
//   shot NAME       writes NAME.png of the screen
//   expect TEXT     TEXT must come on screen within a few seconds
//
// Blank lines and lines starting with "#" are skipped. TEXT is the rest of the line, as it stands.
struct ScriptCommand {
  enum class Kind { tap, type, swipe, wait, openUrl, push, shot, expect };
  Kind kind = Kind::tap;
  std::string text;  // the text, address or shot name
  double seconds = 0;
  Json payload;  // of `push`
  int line = 0;
};

struct Script {
  std::vector<ScriptCommand> commands;

  struct Result;
  static Result parse(std::string_view text);
  // The whole file; an unreadable file is an error of its own.
  static Result load(const std::string& path);
};

struct Script::Result {
  std::optional<Script> script;
  std::string error;  // "line N: ..."
  bool ok() const { return script.has_value(); }
};
