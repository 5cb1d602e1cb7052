#include "platform/base/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace base {
namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(input.size() + 16);  // grows when a text needs more (two GB18030 bytes become three)
  // iconv's interface is not const-correct; it only reads the input.
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  std::size_t used = 0;
  bool flushed = false;
  bool ok = true;
  // After the input a call without input ends any pending shift state (none in GB18030, but cheap).
  while (ok && !flushed) {
    char* dst = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const bool flushing = inLeft == 0;
    std::size_t rc =
        flushing ? iconv(cd, nullptr, nullptr, &dst, &outLeft) : iconv(cd, &in, &inLeft, &dst, &outLeft);
    used = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) {
      flushed = flushing;
    } else if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      ok = false;  // EILSEQ: invalid input; EINVAL: input ends inside a character
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(used);
  return out;
}

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

bool isAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isContinuation(std::string_view s, std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  if (i >= s.size()) return false;
  auto c = static_cast<unsigned char>(s[i]);
  return c >= lo && c <= hi;
}

struct Char {
  std::size_t bytes;
  std::size_t units;
};

// The character at `i`: its bytes and its UTF-16 units. An invalid byte is a character of its own.
Char charAt(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {1, 1};
  if (c >= 0xC2 && c <= 0xDF && isContinuation(s, i + 1)) return {2, 1};
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    if (isContinuation(s, i + 1, lo, hi) && isContinuation(s, i + 2)) return {3, 1};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    if (isContinuation(s, i + 1, lo, hi) && isContinuation(s, i + 2) && isContinuation(s, i + 3))
      return {4, 2};
  }
  return {1, 1};
}

}  // namespace

std::optional<std::string> toGB18030(std::string_view utf8) {
  return convert("GB18030", "UTF-8", utf8);
}

std::optional<std::string> fromGB18030(std::string_view bytes) {
  return convert("UTF-8", "GB18030", bytes);
}

std::string percentEncode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 3);
  appendPercentEncoded(out, utf8);
  return out;
}

void appendPercentEncoded(std::string& out, std::string_view utf8) {
  auto kept = [](unsigned char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; };
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Runs of kept bytes go in whole.
    std::size_t end = i;
    while (end < utf8.size() && kept(static_cast<unsigned char>(utf8[end]))) ++end;
    out.append(utf8.substr(i, end - i));
    if (end < utf8.size()) appendEscaped(out, static_cast<unsigned char>(utf8[end++]));
    i = end;
  }
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]);
    int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string escapeRFC2396(std::string_view text) {
  constexpr std::string_view kKept = "-_.!~*'();/?:@&=+$,#";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (isAlnum(c) || (c < 0x80 && kKept.find(ch) != std::string_view::npos)) {
      out += ch;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::size_t nsLength(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    Char ch = charAt(utf8, i);
    units += ch.units;
    i += ch.bytes;
  }
  return units;
}

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); i += charAt(utf8, i).bytes) ++count;
  return count;
}

std::size_t nsOffsetOfCharacter(std::string_view utf8, std::size_t characters) {
  std::size_t units = 0;
  for (std::size_t i = 0, n = 0; i < utf8.size() && n < characters; ++n) {
    const Char ch = charAt(utf8, i);
    units += ch.units;
    i += ch.bytes;
  }
  return units;
}

std::size_t characterOffsetOfNs(std::string_view utf8, std::size_t units) {
  std::size_t characters = 0;
  for (std::size_t i = 0, u = 0; i < utf8.size() && u < units; ++characters) {
    const Char ch = charAt(utf8, i);
    u += ch.units;
    i += ch.bytes;
  }
  return characters;
}

std::string nsSubstring(std::string_view utf8, std::ptrdiff_t from, std::ptrdiff_t length) {
  if (length <= 0) return {};
  const long long begin = std::max<long long>(from, 0);
  const long long end = from > std::numeric_limits<long long>::max() - length
                            ? std::numeric_limits<long long>::max()
                            : static_cast<long long>(from) + static_cast<long long>(length);
  if (end <= begin) return {};
  std::size_t firstByte = utf8.size();
  std::size_t lastByte = utf8.size();
  long long unit = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    Char ch = charAt(utf8, i);
    const long long next = unit + static_cast<long long>(ch.units);
    if (unit >= begin && next <= end && firstByte == utf8.size()) firstByte = i;
    if (next > end) {
      lastByte = i;
      break;
    }
    unit = next;
    i += ch.bytes;
  }
  if (firstByte >= lastByte) return {};
  return std::string(utf8.substr(firstByte, lastByte - firstByte));
}

std::string nsSubstring(std::string_view utf8, std::ptrdiff_t from) {
  return nsSubstring(utf8, from, std::numeric_limits<std::ptrdiff_t>::max());
}

namespace {

// The length of the UTF-8 sequence at `at` when it writes a character that reorders or breaks what a
// terminal shows after it without being a C0 or C1 control: the bidirectional controls (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) and the line and paragraph separators (U+2028, U+2029);
// 0 otherwise.
std::size_t steeringCharacterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  if (byte(0) == 0xd8 && byte(1) == 0x9c) return 2;
  if (byte(0) != 0xe2) return 0;
  const unsigned second = byte(1), third = byte(2);
  if (second == 0x80 && (third == 0x8e || third == 0x8f || (third >= 0xa8 && third <= 0xae))) return 3;
  if (second == 0x81 && third >= 0xa6 && third <= 0xa9) return 3;
  return 0;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F, written C2 80 to C2 9F: some terminals take them for controls too.
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out.push_back('?');
      ++i;
    } else if (const std::size_t steering = steeringCharacterLength(text, i); steering > 0) {
      out.push_back('?');
      i += steering - 1;
    } else if (c < 0x20 || c == 0x7f) {
      out.push_back('?');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace base
