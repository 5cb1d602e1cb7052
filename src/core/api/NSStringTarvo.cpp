#include "core/api/NSStringTarvo.h"

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace NSStringTarvo {
namespace {

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isSpaceOrLineBreak(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The next character of UTF-8 text, or nothing when the bytes there are not a well-formed character.
bool nextChar(std::string_view text, std::size_t& pos, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  char32_t value;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return false;
  }
  if (pos + length > text.size()) return false;
  for (std::size_t k = 1; k < length; ++k) {
    const auto cont = static_cast<unsigned char>(text[pos + k]);
    if ((cont & 0xC0) != 0x80) return false;
    value = value << 6 | (cont & 0x3F);
  }
  pos += length;
  out = value;
  return true;
}

}  // namespace

bool isBlank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    if (!nextChar(text, pos, c) || !isSpaceOrLineBreak(c)) return false;
  }
  return true;
}

bool isEmpty(std::string_view text) {
  return text.empty();
}

std::string md5(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Fetched once, and one context per thread kept: looking the algorithm up and setting a context up
  // cost as much as digesting a whole request.
  static EVP_MD* const kMd5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  EVP_MD_CTX* ctx = context.get();
  if (!kMd5 || !ctx || EVP_DigestInit_ex2(ctx, kMd5, nullptr) != 1 ||
      EVP_DigestUpdate(ctx, text.data(), text.size()) != 1 || EVP_DigestFinal_ex(ctx, digest, &length) != 1) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 0x0F];
  }
  return out;
}

bool isEmail(std::string_view text) {
  // A hand-written match of [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}: neither side may hold an
  // "@", so the text splits at its only one.
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : text.substr(0, at)) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') {
      return false;
    }
  }
  const std::string_view domain = text.substr(at + 1);
  for (char c : domain) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '-') return false;
  }
  for (std::size_t letters = 2; letters <= 4; ++letters) {
    // At least one character before the dot that opens the top-level part.
    if (domain.size() < letters + 2) break;
    const std::size_t dot = domain.size() - letters - 1;
    if (domain[dot] != '.') continue;
    bool allLetters = true;
    for (char c : domain.substr(dot + 1)) allLetters = allLetters && isAsciiLetter(c);
    if (allLetters) return true;
  }
  return false;
}

bool isPhone(std::string_view text) {
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

}  // namespace NSStringTarvo
