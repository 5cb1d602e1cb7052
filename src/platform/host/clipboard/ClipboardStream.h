#pragma once

#include <functional>
#include <memory>

#include "platform/host/clipboard/ClipboardText.h"
#include "platform/host/clipboard/ClipboardTransfer.h"

typedef struct _GdkClipboard GdkClipboard;

namespace host {

// The clipboard's text read from the toolkit as a stream (where the display is not X11), in parts, so that
// what is held stays bounded whatever the owner offers. Nothing of the toolkit's transfer is ever cancelled:
// cancelling GTK's X11 selection reader midway can leave it unable to read again, so a read given up only
// stops caring and lets the stream run to its end, drained part by part, since the X11 reader takes every
// part the owner sends whether or not anyone reads it.
//
// The read's states and what each event does (`done` is called at most once):
//
// clang-format off
//   state \ event | stream opens | open fails | a part        | the end | read fails | time limit | given up
//   --------------+--------------+------------+---------------+---------+------------+------------+----------
//   opening       | reading      | failed     | -             | -       | -          | timed out  | draining
//   reading       | -            | -          | kept/counted; | text    | failed     | timed out  | draining
//                 |              |            | full: text    |         |            |            |
//   draining      | drained      | gone       | dropped       | gone    | gone       | -          | -
// clang-format on
//
// "text", "failed" and "timed out" call `done` with that outcome and go on draining what still comes;
// "full" is a part after which no more is wanted (the counting bound). A part that makes the kept text
// whole does not end the read: the rest is counted for the notice, up to the counting bound or the end.
// When the time runs out with the kept text whole, the paste brings it, its end unknown.
class ClipboardStream {
 public:
  using Outcome = ClipboardOutcome;
  using Done = std::function<void(Outcome, const ClipboardText::Text&)>;

  // Starts reading `clipboard`'s text. `done` comes on the main loop, unless the read is given up first.
  static std::unique_ptr<ClipboardStream> start(GdkClipboard* clipboard, Done done);
  // Gives the read up: `done` is never called; the toolkit's transfer is left to finish.
  ~ClipboardStream();

  ClipboardStream(const ClipboardStream&) = delete;
  ClipboardStream& operator=(const ClipboardStream&) = delete;

  struct State;

 private:
  explicit ClipboardStream(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace host
