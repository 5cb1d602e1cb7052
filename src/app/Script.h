#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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
//   swipe-row TEXT  swipes the table row showing TEXT to the left, to its delete button
//   select-row TEXT selects (or deselects) the row showing TEXT in a table that is editing
//   tap-item TEXT   taps the grid item showing TEXT
//   check TEXT      checks the check box titled TEXT (nothing when it is checked)
//   uncheck TEXT    unchecks it
//   flip TEXT       taps the switch showing TEXT or of that identifier
//   pick-photo NAME picks the album picture NAME in the image picker on screen, accepting the crop
//   share-target T  chooses the target titled T ("微信", "QQ", "取消") on the share sheet on screen
//   shortcut INDEX  the tab frame's shortcut action of that index (0 to 3), which no control sends
//   messages        the Me tab's message action, which no control sends: the message box opens
//   web-type FIELD TEXT  types TEXT into the field of the page on screen named FIELD (its name, id,
//                   label or placeholder); real web pages only
//   web-tap TEXT    clicks the button or link of the page on screen that shows TEXT
//   return          presses the return key of the keyboard on screen
//   pull            pulls the list on screen down to refresh it, a list shorter than the screen too
//
// Blank lines and lines starting with "#" are skipped. TEXT is the rest of the line without its outer
// blanks; in double quotes ("限额说明 ") it is what stands between them, blanks included.
struct ScriptCommand {
  enum class Kind {
    tap,
    type,
    swipe,
    wait,
    openUrl,
    push,
    shot,
    expect,
    // Lists, grids and form controls.
    swipeRow,
    selectRow,
    tapItem,
    check,
    uncheck,
    flip,
    // Pictures and sharing.
    pickPhoto,
    shareTarget,
    // The frame's actions that no control sends.
    shortcut,
    messages,
    // Real web pages.
    webType,
    webTap,
    // The keyboard's return key and the pull-down refresh.
    pressReturn,
    pull,
  };
  Kind kind = Kind::tap;
  std::string text;  // the text, address or shot name
  double seconds = 0;
  Json payload;        // of `push`
  unsigned index = 0;  // of `shortcut`
  std::string field;   // of `web-type`
  int line = 0;

  // The command's word in a script ("tap", "swipe-row", "return").
  static std::string_view nameOf(Kind kind);
};

struct Script {
  std::vector<ScriptCommand> commands;

  struct Result;
  // A script is read whole, so it is a regular file of at most this size; anything else (a named pipe,
  // a device, a folder) is refused before a byte of it is read.
  static constexpr std::size_t kMaxFileSize = 1 << 20;

  static Result parse(std::string_view text);
  // The whole file; an unreadable file is an error of its own.
  static Result load(const std::string& path);
};

struct Script::Result {
  std::optional<Script> script;
  std::string error;  // "line N: ..."
  bool ok() const { return script.has_value(); }
};
