#pragma once

#include <cstddef>
#include <string>

namespace host {

// The text of a paste as another application's text arrives, in UTF-8, in parts: the first characters
// are kept, the rest only counted; bytes that are no UTF-8 stand as the replacement character. Knows no
// toolkit, so the window's reader feeds it and tests can too.
class ClipboardText {
 public:
  // The most characters of the clipboard a paste brings: far more than any input of the phone holds.
  static constexpr std::size_t kMaxKept = 65536;
  // The most bytes read past those only to count their characters for the notice: beyond it no more is
  // wanted, and the count says what was read.
  static constexpr std::size_t kMaxCounted = 64 * 1024 * 1024;
  // An owner that has not sent all of its text by then never will: the paste ends with a notice.
  static constexpr double kTimeLimit = 5.0;

  // The next part of the bytes; false once no more are wanted (what is kept and counted is complete).
  bool append(const char* bytes, std::size_t size);
  // Every character a paste brings has arrived; what follows is only counted.
  bool isFull() const { return full_; }

  struct Text {
    std::string text;          // valid UTF-8 without NULs, cut between characters
    std::size_t leftOut = 0;   // characters of the clipboard past `text`
    bool moreLeftOut = false;  // the reading stopped before the clipboard's end: `leftOut` is a floor
    std::size_t nuls = 0;      // NUL characters among the kept ones: no input holds them, so they go
  };
  // What arrived, as text; `reachedEnd` when the owner sent all it had.
  Text finish(bool reachedEnd = true) const;

 private:
  // A character is at most 4 bytes, and a byte that is no UTF-8 is one character: this many bytes always
  // hold the characters kept.
  static constexpr std::size_t kMaxKeptBytes = 4 * kMaxKept;

  std::string kept_;
  std::size_t keptStarts_ = 0;  // bytes of `kept_` that start a character
  bool full_ = false;
  std::size_t counted_ = 0;  // bytes read past `kept_`
  std::size_t leftOut_ = 0;  // characters among them
};

}  // namespace host
