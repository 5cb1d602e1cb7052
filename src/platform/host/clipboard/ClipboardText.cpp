#include "platform/host/clipboard/ClipboardText.h"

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
  std::size_t i = 0;
  if (!full_) {
    for (; i < size; ++i) {
      const std::size_t keptSize = kept_.size() + i;
      // The cut falls before the first byte of a character, so that none is split; a run of stray
      // continuation bytes is cut a few bytes past the bound.
      const bool starts = !isContinuation(static_cast<unsigned char>(bytes[i]));
      if (starts ? keptStarts_ == kMaxKept || keptSize >= kMaxKeptBytes : keptSize >= kMaxKeptBytes + 3) {
        full_ = true;
        break;
      }
      keptStarts_ += starts;
    }
    kept_.append(bytes, i);
  }
  const std::size_t counted = std::min(size - i, kMaxCounted - counted_);
  leftOut_ += charactersIn(bytes + i, counted);
  counted_ += counted;
  return counted_ < kMaxCounted;
}

ClipboardText::Text ClipboardText::finish(bool reachedEnd) const {
  Text out;
  const std::string valid = madeValid(kept_);
  // Stray bytes each stand as a character of their own, so the valid text may hold more than the bound.
  std::size_t end = 0;
  for (std::size_t characters = 0; end < valid.size(); ++end) {
    if (isContinuation(static_cast<unsigned char>(valid[end]))) continue;
    if (characters++ == kMaxKept) break;
  }
  out.text.reserve(end);
  for (std::size_t i = 0; i < end; ++i) {
    if (valid[i] == '\0') {
      ++out.nuls;
    } else {
      out.text += valid[i];
    }
  }
  out.leftOut = leftOut_ + charactersIn(valid.data() + end, valid.size() - end);
  out.moreLeftOut = !reachedEnd;
  return out;
}

}  // namespace host
