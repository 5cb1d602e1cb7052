#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/testing/Driver.h"

class FrontEnd;
class ScriptRunner;

// Script commands read from standard input while the window runs, one a line, each answered on `out`
// with "ok N" or "failed N: why" (N counts the lines): how tests and tools read back what a person's
// input did in the window. Besides the script's commands it takes the window's own: `frame PATH` writes
// the picture presented last, `minimize` and `restore` are the window manager's state, `close` is the
// title bar's close button, `im-commit TEXT` is the input method committing TEXT, `preedit TEXT` is it
// composing TEXT before it commits (`preedit` alone: composing nothing), `clipboard TEXT` is another
// application copying TEXT onto the desktop's clipboard, and `where TEXT` answers "ok N at X Y": the centre
// of what shows TEXT, in points of the screen, where a pointer aims; `where-all TEXT` answers every visible
// one, the one `where` picks first: "ok N at X1 Y1, X2 Y2"; `caret` answers where the caret of the input
// being edited stands, in the same form. `focus` answers where the keyboard's focus is: "ring LABEL" (the
// ring drawn round the control), "unringed LABEL" (focused, no ring shows), "page NAME" (a live page holds
// the keys, NAME its focused control's, empty when none of its controls has the focus) or "none".
class ControlChannel {
 public:
  ControlChannel(ScriptRunner& runner, FrontEnd& frontEnd, std::ostream& out);
  ~ControlChannel();
  ControlChannel(const ControlChannel&) = delete;
  ControlChannel& operator=(const ControlChannel&) = delete;

  // A line at most this long; a longer one is refused whole.
  static constexpr std::size_t kMaxLine = 64 * 1024;

 private:
  void onReadable();
  void runQueued();
  // `answer` gets what follows "ok N" on success, `why` the reason of a failure.
  bool runLine(const std::string& line, std::string& answer, std::string& why);
  bool focusAnswer(std::string& answer, std::string& why);

  ScriptRunner& runner_;
  FrontEnd& frontEnd_;
  std::ostream& out_;
  testing::Driver driver_;
  base::FdWatch watch_;
  std::string pending_;
  bool discarding_ = false;                       // the rest of an over-long line
  std::deque<std::optional<std::string>> lines_;  // nothing: a line that was too long
  bool running_ = false;
  int count_ = 0;
};
