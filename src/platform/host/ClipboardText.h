#pragma once

#include <cstddef>
#include <string>

namespace host {

// The text of a paste as another application's text arrives, in UTF-8, whole or in parts: the start is
// kept, cut between characters, and the rest only counted; bytes that are no UTF-8 stand as the
// replacement character. Knows no toolkit, so the window feeds it and tests can too.
class ClipboardText {
 public:
  // The most of the clipboard's text a paste brings, in bytes: far more than any input of the phone holds.
  static constexpr std::size_t kMaxKept = 64 * 1024;
  // The most read past that only to count its characters for the notice: beyond it the reading stops,
  // and the count says what was read.
  static constexpr std::size_t kMaxCounted = 64 * 1024 * 1024;
  // An owner that has not sent all of its text by then never will: the paste ends with a notice.
  static constexpr double kTimeLimit = 5.0;

  // The next part of the bytes (or all of them); false once no more are wanted. Past the counting bound
  // nothing more is counted.
  bool append(const char* bytes, std::size_t size);
  bool wantsMore() const { return read_ < kMaxCounted; }
  std::size_t bytesRead() const { return read_; }

  struct Text {
    std::string text;         // valid UTF-8, cut between characters
    std::size_t leftOut = 0;  // characters of the clipboard not in `text`
  };
  // What arrived, as text.
  Text finish() const;

 private:
  std::string kept_;  // the start, a little over the bound so that a cut can fall between characters
  std::size_t read_ = 0;
  std::size_t leftOut_ = 0;  // characters read past what is kept
};

}  // namespace host
