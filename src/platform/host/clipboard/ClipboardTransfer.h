#pragma once

#include <cstddef>
#include <string>

#include "platform/host/clipboard/ClipboardText.h"

namespace host {

// How a paste's read ends: with the text (possibly cut at the bound), failed, or out of time.
enum class ClipboardOutcome { text, failed, timedOut };

// One read of the X11 clipboard over a connection of the read's own, knowing no X library: the
// connection tells it what the display and the owner did, and does what it answers. The text is first
// asked for as UTF-8, then, from an owner that has none, as Latin-1; it comes whole in one property or,
// when large, incrementally in parts.
//
// clang-format off
//   state \ event | no text            | text (whole or in parts) | a part                     | the end | time limit              | connection lost
//   --------------+--------------------+--------------------------+----------------------------+---------+-------------------------+------------------------
//   askedUtf8     | askedLatin1: ask   | receiving                | -                          | -       | ended: timed out        | ended: failed
//   askedLatin1   | ended: failed      | receiving                | -                          | -       | ended: timed out        | ended: failed
//   receiving     | ended: failed      | -                        | kept/counted; full: ended: | ended:  | ended: text if whole,   | ended: text if whole,
//                 |                    |                          | text                       | text    | else timed out          | else failed
//   ended         | -                  | -                        | -                          | -       | -                       | -
// clang-format on
//
// "-" changes nothing and asks nothing (an event that cannot come in that state is ignored). "full" is a
// part after which no more is wanted (the counting bound). "whole" is the kept text having every
// character a paste brings, its end unknown. "no text" while receiving is a part of another kind than the
// text's. Whatever ends the read, its connection is closed at once.
class ClipboardTransfer {
 public:
  enum class State { askedUtf8, askedLatin1, receiving, ended };
  // What the connection does next.
  struct Step {
    enum class Kind { wait, askLatin1, end } kind = Kind::wait;
    ClipboardOutcome outcome = ClipboardOutcome::failed;  // with `end`
    ClipboardText::Text text;                             // with `end` and the outcome `text`
  };

  State state() const { return state_; }
  Step noText();
  Step text();
  Step part(const char* bytes, std::size_t size);
  Step end();
  Step timeLimit();
  Step connectionLost();

 private:
  Step ended(ClipboardOutcome outcome, bool reachedEnd = false);
  Step endedEarly(ClipboardOutcome otherwise);

  State state_ = State::askedUtf8;
  bool latin1_ = false;
  ClipboardText text_;
};

}  // namespace host
