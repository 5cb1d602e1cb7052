#pragma once

#include <cstddef>
#include <string>

namespace host {

// The text of a paste as another application sends it, in parts and in the format it chose: the start
// is kept, the rest only counted, so a huge clipboard costs no more memory than the bound, and it is
// turned into UTF-8 by the charset its format names. Knows no toolkit, so the window feeds it and tests
// can too.
class ClipboardText {
 public:
  // The most of the clipboard's text a paste brings, in bytes: far more than any input of the phone holds.
  static constexpr std::size_t kMaxKept = 64 * 1024;
  // The most read past that only to count its characters for the notice: beyond it the reading stops,
  // and the count says what was read.
  static constexpr std::size_t kMaxCounted = 64 * 1024 * 1024;
  // An owner that has not sent all of its text by then never will: the paste ends with a notice.
  static constexpr double kTimeLimit = 5.0;

  // `format`: the MIME type or X11 target the owner answered with.
  explicit ClipboardText(std::string format);

  // The next part of the bytes; false once no more are wanted.
  bool append(const char* bytes, std::size_t size);
  bool wantsMore() const { return read_ < kMaxCounted; }
  std::size_t bytesRead() const { return read_; }
  // Whether a read that began at `startedAt` seconds has had its time at `now`.
  static bool isOverdue(double startedAt, double now) { return now - startedAt >= kTimeLimit; }

  struct Text {
    std::string text;         // valid UTF-8, cut between characters
    std::size_t leftOut = 0;  // characters of the clipboard not in `text`
  };
  // What arrived, as text.
  Text finish() const;

 private:
  enum class Charset { utf8, latin1, other };
  Charset charset_ = Charset::utf8;
  bool guess_ = false;       // no charset named: UTF-8 when the bytes are, else Latin-1
  std::string charsetName_;  // for `other`, as the format names it
  std::string kept_;         // the start, a little over the bound so that a cut can fall between characters
  std::size_t read_ = 0;
  std::size_t leftOut_ = 0;  // characters read past what is kept
  std::size_t charactersIn(const char* bytes, std::size_t size) const;
};

}  // namespace host
