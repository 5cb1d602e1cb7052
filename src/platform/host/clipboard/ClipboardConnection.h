#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/clipboard/ClipboardTransfer.h"

namespace host {

// A paste's read of the X11 clipboard over a display connection of its own, spoken with xcb on the main
// loop (ClipboardTransfer decides each step). The read owns its connection and closes it as soon as it
// ends, well or badly, or is given up: whatever an owner does (stalls, dies in the middle of sending,
// sends without end), no connection outlives its read, and the window's own connection never reads.
class ClipboardConnection {
 public:
  using Done = std::function<void(ClipboardOutcome, const ClipboardText::Text&)>;

  // Which of X11's selections is read: the clipboard (Ctrl+V), or the primary selection (the text
  // selected last anywhere, pasted by the middle button).
  enum class Selection { clipboard, primary };

  // Opens a connection to `display` and asks for the selection's text; `done` comes on the main loop
  // within the time limit, unless the read is given up first. Null when no connection could be opened.
  static std::unique_ptr<ClipboardConnection> start(const std::string& display, Selection selection,
                                                    Done done);
  // Gives the read up, if it has not ended, and closes its connection: `done` is never called.
  ~ClipboardConnection();
  ClipboardConnection(const ClipboardConnection&) = delete;
  ClipboardConnection& operator=(const ClipboardConnection&) = delete;

  // Connections of reads open now, in the whole program.
  static int openNow();

  struct State;

 private:
  explicit ClipboardConnection(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host
