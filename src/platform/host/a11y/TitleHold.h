#pragma once

#include <string>

namespace host {

// Whether the reader's focus waits before it goes to a new title, so that the page the screen shows is
// read with it. Orca 43 reads an object's description as it gets to the object's focus event, and says
// a changed one again as news: a page's reading set on the title after the title's focus was sent, but
// before the reader got to it, is said twice. A page whole as its title comes (a warm engine loads it
// while the screen slides in) is read within tens of milliseconds, so the title waits for that.
// clang-format off
//   focus to \ the page on screen | whole, its load not read yet  | loading, none, or read
//                                 | or being read                 |
//   -----------------------------+-------------------------------+----------------------------------
//   a title                       | waits (held)                  | goes
//   anything else                 | goes                          | goes
//
//   while held \ then             | what comes of the title
//   -----------------------------+--------------------------------------------------------------------
//   a reading with words          | goes now, the words carried as its description (said once, with it)
//   a reading with no words       | still waits: a later reading may have them
//   kLongestWait seconds passed   | goes without them; a reading later is said as a new description
//   the focus sent to the same    | still waits
//   title                         |
//   the focus sent elsewhere      | dropped, the new focus decided as above
//   the title went                | dropped
// clang-format on
class TitleHold {
 public:
  static constexpr double kLongestWait = 1.0;

  enum class Page { noneOrLoading, wholeNotRead, wholeRead };

  // The focus is about to go to `target` (nullptr: nowhere). True: it waits, held here.
  bool holds(const void* target, bool isTitle, Page page);
  // A reading came: the title whose focus goes now (nullptr: none held, or it still waits).
  const void* readingCame(const std::string& words);
  // The wait ended: the title whose focus goes now, without a reading (nullptr: none held).
  const void* waitEnded();
  // The held title went from screen.
  void gone(const void* target);
  const void* held() const { return held_; }

 private:
  const void* release();
  const void* held_ = nullptr;
};

}  // namespace host
