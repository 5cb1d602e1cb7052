#pragma once

#include <string>

namespace host {

// When a passing notice (the message overlay's text, a screen's announcement) is given to the reader, so
// that it is said once. Orca 43 says a notice as a new description of the object its focus is on, and
// reads an object's description again when the focus comes to it: a notice set on the object the focus
// then moves to is said twice, and one set where the reader's focus is not (in a page's own tree) is never
// said. So a notice is given once, on the first of:
// clang-format off
//   notice \ reader's focus      | lands on a stand-in of ours   | on a stand-in of ours, | elsewhere (a page's
//                                | in this sync (a focus event)  | not moving             | tree), or nowhere
//   new on screen                | said with the focus: carried  | said now: a new        | waits
//                                | as the description before the | description of the     |
//                                | focus event, no change after  | focused stand-in       |
//   waiting, shown or gone for   | said with the focus           | said now               | waits
//   at most kLongestWait seconds |                               |                        |
//   waiting, gone for longer     | dropped: it is no longer news | dropped                | dropped
//   said, still on screen        | -                             | -                      | -
//   said, gone from screen       | - (shown again later, it is news again)                |
// clang-format on
// A newer notice takes the place of one still waiting.
class PassingNotice {
 public:
  // Long enough for the screen change a money page's result brings (the overlay's time and the slide).
  static constexpr double kLongestWait = 5.0;

  // The notice on screen now (empty: none), at `now` seconds, once a sync, before the focus moves.
  void shown(const std::string& notice, double now);
  // A notice that shows no text of its own (a screen's announcement): waits as a new one, and is gone
  // from screen at once.
  void announced(const std::string& notice, double now);
  // The focus is about to land on a stand-in of ours: the notice to carry as its description, or empty.
  std::string takeWithFocus(double now);
  // After the focus moved: the notice to set now on the focused stand-in, or empty (nothing waits, or the
  // reader's focus is not on a stand-in of ours).
  std::string takeNow(bool readerOnOurs, double now);
  bool isWaiting() const { return !waiting_.empty(); }
  // The notice last taken is the overlay's, still on screen.
  bool takenShows() const { return !said_.empty(); }

 private:
  std::string take(double now);
  std::string waiting_;
  // When a waiting notice left the screen (-1: it still shows): its wait is counted from there.
  double goneAt_ = -1;
  std::string said_;  // while it is on screen
};

}  // namespace host
