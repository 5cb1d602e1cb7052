/*
 * Converts between raw bytes and their hex or Base64 text. Both hex directions rest on two small
 * helpers, one writing digits from a table and one reading a single digit. The two hex readers
 * differ in strictness: hexStrToNSData makes a byte of every full pair, while parseHexToByteArray
 * rejects the whole text at the first bad digit.
 */
#include "core/api/ConverUtil.h"

#include <cstddef>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // No digit has a negative value, so callers test for below zero.
  return -1;
}

std::string toHex(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    // A plain char may be signed, and a byte such as 0xFF would then give a negative table index.
    auto b = static_cast<unsigned char>(ch);
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

std::string_view untilZero(const char* bytes) {
  // The view borrows the caller's memory and stops before the first zero byte.
  return bytes ? std::string_view(bytes) : std::string_view();
}

}  // namespace

std::optional<std::string> ConverUtil::NSDataToHexString(std::optional<std::string_view> data) {
  if (!data) return std::nullopt;
  return toHex(*data, kUpperDigits);
}

std::string ConverUtil::hexStrToNSData(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 2);
  // Written as i + 1 < size because size - 1 would wrap around for an empty text.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int value = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const int digit = hexDigitValue(text[k]);
      // Leaves only the inner loop, so the value read so far is still appended.
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    out += static_cast<char>(value);
  }
  return out;
}

std::string ConverUtil::base64Encoding(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr int kGroupsPerBlank = 15;
  std::string out;
  out.reserve(data.size() / 3 * 4 + data.size() / 45 + 4);
  std::size_t i = 0;
  int groups = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes form one 24-bit number, cut into four 6-bit indexes: "Man" is 0x4D616E, giving
    // 19, 22, 5, 46, or "TWFu".
    const unsigned n = static_cast<unsigned char>(data[i]) << 16 |
                       static_cast<unsigned char>(data[i + 1]) << 8 | static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[n >> 18 & 0x3F];
    out += kAlphabet[n >> 12 & 0x3F];
    out += kAlphabet[n >> 6 & 0x3F];
    out += kAlphabet[n & 0x3F];
    if (++groups == kGroupsPerBlank) {
      out += ' ';
      groups = 0;
    }
  }
  const std::size_t rest = data.size() - i;
  // One or two bytes are left, and the missing low bits stay zero: "M" alone gives indexes 19 and
  // 16, or "TQ==".
  if (rest > 0) {
    unsigned n = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kAlphabet[n >> 18 & 0x3F];
    out += kAlphabet[n >> 12 & 0x3F];
    out += rest == 2 ? kAlphabet[n >> 6 & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::string ConverUtil::parseByte2HexString(const char* bytes) {
  return toHex(untilZero(bytes), kLowerDigits);
}

std::string ConverUtil::parseByteArray2HexString(const char* bytes) {
  return toHex(untilZero(bytes), kUpperDigits);
}

std::optional<std::string> ConverUtil::parseHexToByteArray(std::string_view text) {
  // An even length also keeps text[i + 1] in range below.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}
