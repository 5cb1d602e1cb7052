/*
 * Turns the raw bytes of a fetched page into UTF-8 text and pulls a display title out of HTML.
 * decodeBody picks a charset from the headers or a meta tag and converts the GB family; other
 * bodies pass through unchanged. titleOf cuts out the raw title, decodes its character references,
 * then collapses the white space. The functions share no state, and titleOf expects text that
 * decodeBody has already converted, since it does no charset work itself.
 */
#include "platform/ui/web/PageDecoding.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/base/Text.h"

namespace ui {

namespace {

// Maps byte for byte, so the result has the same length and an offset found in it also fits the
// original text. The unsigned char parameter matters because std::tolower is undefined for
// negative values.
std::string asciiLowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits the code into six-bit groups behind a lead byte that tells the length. 0xB7 gives 0xC0 |
// 2 = 0xC2, then 0x80 | 0x37 = 0xB7. Codes from 0x110000 up append nothing.
void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character references a title may hold: the common named ones and numeric ones.
std::string decodeEntities(const std::string& text) {
  static const std::map<std::string, std::string> kNamed = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"middot", "·"}};
  std::string out;
  // One pass that never rescans its output, so "&amp;lt;" becomes "&lt;" and not "<".
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i);
      // The limit leaves at most nine characters between '&' and ';'. That is eight decimal or
      // seven hex digits, so std::stoul below cannot overflow.
      if (semi != std::string::npos && semi - i <= 10) {
        std::string name = text.substr(i + 1, semi - i - 1);
        if (!name.empty() && name[0] == '#') {
          bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
          std::string digits = name.substr(hex ? 2 : 1);
          if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
                return hex ? std::isxdigit(c) : std::isdigit(c);
              })) {
            appendUtf8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
            i = semi + 1;
            continue;
          }
        } else if (auto it = kNamed.find(name); it != kNamed.end()) {
          out += it->second;
          i = semi + 1;
          continue;
        }
      }
    }
    // Also reached by an '&' that starts no known reference: it is copied as it stands and the
    // scan goes on right after it.
    out += text[i++];
  }
  return out;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The text between "<title ...>" and the first "</title>" after it (names in any case, blanks allowed
// before the closing ">"), found by plain scans of the page.
std::optional<std::string> rawTitleOf(const std::string& html) {
  // Searched in lower case but cut from html, so the title keeps its own case.
  const std::string lower = asciiLowercase(html);
  const size_t open = lower.find("<title");
  if (open == std::string::npos) return std::nullopt;
  const size_t start = lower.find('>', open + 6);
  if (start == std::string::npos) return std::nullopt;
  // A longer name such as "</titles>" fails the check for '>' and the search moves on to the next
  // candidate.
  for (size_t close = lower.find("</title", start + 1); close != std::string::npos;
       close = lower.find("</title", close + 1)) {
    size_t i = close + 7;
    while (i < lower.size() && isBlank(lower[i])) ++i;
    if (i < lower.size() && lower[i] == '>') return html.substr(start + 1, close - start - 1);
  }
  return std::nullopt;
}

// The charset named by a "<meta ... charset=NAME" of the page's head, found by plain scans.
std::string metaCharsetOf(const std::string& head) {
  const std::string lower = asciiLowercase(head);
  for (size_t meta = lower.find("<meta"); meta != std::string::npos; meta = lower.find("<meta", meta + 1)) {
    // With no '>' found, npos is cut down to the text's size, so a tag truncated by the caller's
    // prefix is still scanned.
    const size_t end = std::min(lower.find('>', meta), lower.size());
    // Finds both charset="gbk" and content="text/html; charset=gbk", since the word may stand
    // anywhere in the tag. One without '=' or a name is passed over.
    for (size_t at = lower.find("charset", meta); at != std::string::npos && at < end;
         at = lower.find("charset", at + 1)) {
      size_t i = at + 7;
      while (i < end && isBlank(lower[i])) ++i;
      if (i >= end || lower[i] != '=') continue;
      ++i;
      while (i < end && isBlank(lower[i])) ++i;
      if (i < end && (lower[i] == '"' || lower[i] == '\'')) ++i;
      size_t nameEnd = i;
      while (nameEnd < end && (std::isalnum(static_cast<unsigned char>(lower[nameEnd])) ||
                               lower[nameEnd] == '_' || lower[nameEnd] == '-')) {
        ++nameEnd;
      }
      if (nameEnd > i) return lower.substr(i, nameEnd - i);
    }
  }
  return {};
}

}  // namespace

std::string trimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string titleOf(const std::string& html) {
  const auto title = rawTitleOf(html);
  if (!title) return {};
  std::string raw = decodeEntities(*title);
  // White space inside a title shows as single spaces.
  std::string collapsed;
  // A blank is held back until a further character arrives, which drops blanks at both ends: "  A
  // \n B " becomes "A B".
  bool blank = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !collapsed.empty()) collapsed += ' ';
    blank = false;
    collapsed += c;
  }
  return collapsed;
}

std::string decodeBody(const std::string& body, const std::map<std::string, std::string>& headers) {
  std::string charset;
  if (auto it = headers.find("content-type"); it != headers.end()) {
    std::string type = asciiLowercase(it->second);
    if (size_t at = type.find("charset="); at != std::string::npos) charset = trimBlanks(type.substr(at + 8));
  }
  // The meta tag counts only when the header gave no charset. Its markup is ASCII, so it can be
  // read before conversion.
  if (charset.empty()) {
    charset = metaCharsetOf(body.substr(0, 2048));
  }
  // GB18030 extends GBK and GB2312, so one decoder serves all three names. If it returns nothing,
  // the bytes are handed back unconverted.
  if (charset == "gbk" || charset == "gb2312" || charset == "gb18030") {
    if (auto text = base::fromGB18030(body)) return *text;
  }
  return body;
}

}  // namespace ui
