#include "platform/host/ClipboardText.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

namespace host {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The charset a MIME type names ("text/plain;charset=utf-8"), lower case; empty when it names none.
std::string charsetOf(const std::string& format) {
  const std::string type = lower(format);
  const std::size_t at = type.find("charset=");
  if (at == std::string::npos) return {};
  std::string name = type.substr(at + 8);
  name = name.substr(0, name.find(';'));
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == ' '; }),
             name.end());
  return name;
}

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

bool isValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = validCharacterAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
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

std::string fromLatin1(const char* bytes, std::size_t size) {
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Through the C library's converters; bytes it cannot read become the replacement character, and a
// character cut at the end is dropped. False when it knows no such charset.
bool convert(const std::string& charset, const std::string& bytes, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  std::string in = bytes;
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char buffer[4096];
  while (fromLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ) {
      out += "\uFFFD";
      ++from;
      --fromLeft;
      continue;
    }
    break;  // EINVAL: a character cut off at the end
  }
  iconv_close(cd);
  out = madeValid(out);
  return true;
}

}  // namespace

ClipboardText::ClipboardText(std::string format) {
  const std::string type = lower(format);
  const std::string charset = charsetOf(type);
  if (charset == "utf-8" || charset == "utf8" || type == "utf8_string") {
    charset_ = Charset::utf8;
  } else if (type == "string" || charset == "iso-8859-1" || charset == "latin1") {
    // X11's STRING is Latin-1 by definition.
    charset_ = Charset::latin1;
  } else if (!charset.empty()) {
    charset_ = Charset::other;
    charsetName_ = charset;
  } else {
    // Plain text/plain, TEXT and COMPOUND_TEXT name no charset: UTF-8 when the bytes are, else Latin-1,
    // which compound text is without its escapes.
    charset_ = Charset::utf8;
    guess_ = true;
  }
}

std::size_t ClipboardText::charactersIn(const char* bytes, std::size_t size) const {
  if (charset_ != Charset::utf8) return size;
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += !isContinuation(static_cast<unsigned char>(bytes[i]));
  return count;
}

bool ClipboardText::append(const char* bytes, std::size_t size) {
  // A few bytes over the bound are kept so that the cut can fall between characters.
  const std::size_t room = kMaxKept + 4 - std::min(kMaxKept + 4, kept_.size());
  const std::size_t kept = std::min(room, size);
  if (kept > 0) kept_.append(bytes, kept);
  if (size > kept) leftOut_ += charactersIn(bytes + kept, size - kept);
  read_ += size;
  return wantsMore();
}

ClipboardText::Text ClipboardText::finish() const {
  Text out;
  out.leftOut = leftOut_;
  const std::size_t cut = std::min(kept_.size(), kMaxKept);
  Charset charset = charset_;
  if (guess_ && !isValidUtf8(kept_.substr(0, cut))) {
    // A valid text cut in the middle of a character is still UTF-8.
    std::size_t start = cut;
    while (start > 0 && cut - start < 4 && isContinuation(static_cast<unsigned char>(kept_[start]))) --start;
    if (!isValidUtf8(kept_.substr(0, start))) charset = Charset::latin1;
  }
  switch (charset) {
    case Charset::utf8: {
      // The character the bound falls in goes with the rest.
      std::size_t end = cut;
      if (end < kept_.size()) {
        while (end > 0 && isContinuation(static_cast<unsigned char>(kept_[end]))) --end;
      }
      out.text = madeValid(kept_.substr(0, end));
      for (std::size_t i = end; i < kept_.size(); ++i)
        out.leftOut += !isContinuation(static_cast<unsigned char>(kept_[i]));
      break;
    }
    case Charset::latin1:
      out.text = fromLatin1(kept_.data(), cut);
      out.leftOut += kept_.size() - cut;
      break;
    case Charset::other:
      if (!convert(charsetName_, kept_.substr(0, cut), out.text)) out.text = madeValid(kept_.substr(0, cut));
      out.leftOut += kept_.size() - cut;
      break;
  }
  return out;
}

}  // namespace host
