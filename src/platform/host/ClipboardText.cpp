#include "platform/host/ClipboardText.h"

#include <algorithm>

namespace host {

namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `i`, or 0 where the bytes are not one.
std::size_t validCharacterAt(const std::string& text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(text[i + k]);
    if (!isContinuation(d)) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode's are no characters.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Bytes that are not UTF-8 become the replacement character, one for each.
std::string madeValid(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validCharacterAt(text, i);
    if (n == 0) {
      out += "\uFFFD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

// Characters of UTF-8 bytes: every byte that does not continue a character starts one.
std::size_t charactersIn(const char* bytes, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += !isContinuation(static_cast<unsigned char>(bytes[i]));
  return count;
}

}  // namespace

bool ClipboardText::append(const char* bytes, std::size_t size) {
  // A few bytes over the bound are kept so that the cut can fall between characters.
  const std::size_t room = kMaxKept + 4 - std::min(kMaxKept + 4, kept_.size());
  const std::size_t counted = std::min(size, kMaxCounted - std::min(kMaxCounted, read_));
  const std::size_t kept = std::min(room, counted);
  if (kept > 0) kept_.append(bytes, kept);
  if (counted > kept) leftOut_ += charactersIn(bytes + kept, counted - kept);
  read_ += counted;
  return wantsMore();
}

ClipboardText::Text ClipboardText::finish() const {
  Text out;
  // The character the bound falls in goes with the rest.
  std::size_t end = std::min(kept_.size(), kMaxKept);
  if (end < kept_.size()) {
    while (end > 0 && isContinuation(static_cast<unsigned char>(kept_[end]))) --end;
  }
  out.text = madeValid(kept_.substr(0, end));
  out.leftOut = leftOut_ + charactersIn(kept_.data() + end, kept_.size() - end);
  return out;
}

}  // namespace host
