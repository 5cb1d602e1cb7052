/*
 * Reads a raw query back into entries and decides whether it carries the signature that its own
 * content calls for. parseQuery splits and decodes, keeping both forms of each value.
 * checkSignedRequest then holds the raw form against a fresh encoding, checks order and required
 * fields, and recomputes the digest last. The digest covers the decoded texts sorted by
 * compareNumericAware, the same comparison the order check uses. The functions share no state: the
 * entries passed along carry everything.
 */
#include "server-standin/Signing.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/base/Clock.h"

namespace standin {
namespace {

bool isDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of the UTF-8 sequence starting at `i` and its code point; 0 when the bytes there are not a
// well-formed sequence (overlong forms, surrogates and values above U+10FFFF included).
size_t decodeUtf8(std::string_view s, size_t i, char32_t& out) {
  // `i` must lie inside `s`, because the first byte is read before any length check. `out` is
  // written only on success.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  size_t length;
  char32_t cp;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 B8 AD starts with 4, becomes 0x138 after B8 and
    // ends as 0x4E2D.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length: the smallest code point that needs that many bytes. C0 AF decodes
  // to 0x2F, which is below 0x80 for length 2, so it is refused as overlong.
  static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return length;
}

// Malformed bytes stand for themselves, so that texts the parser would refuse still order consistently.
std::u32string codePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t n = decodeUtf8(s, i, cp);
    if (n == 0) {
      out.push_back(static_cast<unsigned char>(s[i]));
      // Stepping over a single byte keeps the loop moving and lets decoding resume at the next
      // well-formed sequence.
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

bool isUpperHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Also true for an empty text, so a caller that needs at least one letter must rule that out
// itself.
bool isCapitals(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pointer refers into `entries` and holds only while that vector is unchanged; null when the
// key is absent.
const QueryEntry* find(const std::vector<QueryEntry>& entries, std::string_view key) {
  for (const auto& e : entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

std::string entryText(const QueryEntry& e) {
  return e.key + "=" + e.value;
}

}  // namespace

// Walks both texts with separate positions, because digit runs of equal value may differ in
// length: after "007" and "7" one side has advanced by three and the other by one.
int compareNumericAware(std::string_view a8, std::string_view b8) {
  const std::u32string a = codePoints(a8);
  const std::u32string b = codePoints(b8);
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t aEnd = i;
      while (aEnd < a.size() && isDigit(a[aEnd])) ++aEnd;
      size_t bEnd = j;
      while (bEnd < b.size() && isDigit(b[bEnd])) ++bEnd;
      // Runs may be longer than any integer type, so they compare as digit texts without leading zeros.
      size_t aStart = i;
      while (aStart < aEnd && a[aStart] == U'0') ++aStart;
      size_t bStart = j;
      while (bStart < bEnd && b[bStart] == U'0') ++bStart;
      const size_t aDigits = aEnd - aStart;
      const size_t bDigits = bEnd - bStart;
      // Without leading zeros the longer run is the larger number, so "a2" sorts before "a10" (one
      // digit against two). A run of zeros only has length 0 here and sorts before any other
      // number.
      if (aDigits != bDigits) return aDigits < bDigits ? -1 : 1;
      // With equal lengths, comparing digit by digit gives the numeric order.
      const int order = a.compare(aStart, aDigits, b, bStart, bDigits);
      if (order != 0) return order < 0 ? -1 : 1;
      i = aEnd;
      j = bEnd;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  // Everything compared so far was equal, so the text with something left over sorts last: "ab"
  // after "a".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string percentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (const char ch : value) {
    // Where char is signed, a byte such as 0xE4 would be negative, and the shift below would give
    // a negative index into kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // A "+" is copied like any other character and does not become a space.
    if (raw[i] != '%') {
      out.push_back(raw[i]);
      continue;
    }
    // Both digits must exist: "%4" at the end has i + 2 equal to the size and is refused, while
    // "%41" just fits.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]);
    const int low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    const size_t n = decodeUtf8(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// MD5 yields 16 bytes, hence 32 digits, high half of each byte first.
std::string md5UpperHex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned int k = 0; k < length; ++k) {
    out.push_back(kHex[digest[k] >> 4]);
    out.push_back(kHex[digest[k] & 0x0F]);
  }
  return out;
}

ParsedQuery parseQuery(std::string_view raw) {
  ParsedQuery result;
  if (raw.empty()) {
    result.error = "empty query";
    return result;
  }
  std::set<std::string, std::less<>> seen;
  size_t start = 0;
  // `start` may equal the size, so a trailing "&" gives one more, empty piece, which is refused
  // for lacking "=". After the last piece `start` is size + 1 and the loop ends.
  while (start <= raw.size()) {
    size_t end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    const std::string_view piece = raw.substr(start, end - start);
    // Only the first "=" separates, so "a=b=c" has the key "a" and the raw value "b=c".
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      result.error = "entry without \"=\"";
      return result;
    }
    QueryEntry entry;
    entry.key = std::string(piece.substr(0, eq));
    entry.rawValue = std::string(piece.substr(eq + 1));
    if (entry.key.empty()) {
      result.error = "entry without a key";
      return result;
    }
    // Keys are compared as written, since only values are decoded.
    if (!seen.insert(entry.key).second) {
      result.error = "key \"" + entry.key + "\" repeated";
      return result;
    }
    auto decoded = percentDecode(entry.rawValue);
    if (!decoded) {
      result.error = "broken percent escape in \"" + entry.key + "\"";
      return result;
    }
    // UTF-8 can be judged only after decoding, because one character may be spread over several
    // escapes.
    if (!isValidUtf8(*decoded)) {
      result.error = "value of \"" + entry.key + "\" is not UTF-8";
      return result;
    }
    entry.value = std::move(*decoded);
    result.entries.push_back(std::move(entry));
    start = end + 1;
  }
  return result;
}

std::string signingQuery(const std::vector<QueryEntry>& entries) {
  std::vector<std::string> texts;
  for (const auto& e : entries) {
    if (e.key != "sign") texts.push_back(entryText(e));
  }
  // Whole "key=value" texts are sorted, not keys alone, so "=" and the value take part in the
  // order. checkSignedRequest compares the same texts.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& x, const std::string& y) { return numericAwareLess(x, y); });
  std::string query;
  for (const auto& t : texts) {
    if (!query.empty()) query += '&';
    query += t;
  }
  return query;
}

// The key goes on after sorting and so is always last: an entry a=1 signs as "a=1&key=" followed
// by the key.
std::string expectedSignature(const std::vector<QueryEntry>& entries, std::string_view signingKey) {
  return md5UpperHex(signingQuery(entries) + "&key=" + std::string(signingKey));
}

std::string checkSignedRequest(const std::vector<QueryEntry>& entries, std::string_view signingKey) {
  for (const auto& e : entries) {
    if (e.value.empty()) return "empty value of \"" + e.key + "\" was sent";
    // Encoding the decoded value again must give back exactly what was sent; "%e4" decodes well
    // but comes back as "%E4" and is refused. "sign" is left out because its raw form is checked
    // below.
    if (e.key != "sign" && percentEncode(e.value) != e.rawValue) {
      return "value of \"" + e.key + "\" is not percent-encoded as required";
    }
  }
  if (entries.empty() || entries.back().key != "sign") {
    return find(entries, "sign") ? "\"sign\" is not the last entry" : "no \"sign\"";
  }
  // The raw text is used, so a signature with escaped digits fails the length or the hex check.
  const std::string& sign = entries.back().rawValue;
  if (sign.size() != 32 || !isUpperHex(sign)) return "\"sign\" is not 32 upper-case hex digits";
  // Compares neighbours only and stops before the last entry, "sign", which stands outside the
  // order. Entries that compare equal may stand either way round.
  for (size_t k = 1; k + 1 < entries.size(); ++k) {
    if (numericAwareLess(entryText(entries[k]), entryText(entries[k - 1]))) {
      return "\"" + entries[k].key + "\" comes after \"" + entries[k - 1].key + "\" out of order";
    }
  }
  // isCapitals accepts an empty text, but empty values were refused in the first loop, so at least
  // one letter is certain here.
  const QueryEntry* nonce = find(entries, "nonce");
  if (!nonce || nonce->value.size() > 32 || !isCapitals(nonce->value))
    return "\"nonce\" is not 1 to 32 capitals";
  const QueryEntry* version = find(entries, "version");
  if (!version || version->value != "v2") return "\"version\" is not \"v2\"";
  const QueryEntry* signType = find(entries, "sign_type");
  if (!signType || signType->value != "MD5") return "\"sign_type\" is not \"MD5\"";
  const QueryEntry* timestamp = find(entries, "timestamp");
  if (!timestamp || timestamp->value.size() != 14 || !isDigits(timestamp->value) ||
      !base::parseDate(timestamp->value, "yyyyMMddHHmmss", base::TimeZone::utc())) {
    return "\"timestamp\" is not a time of 14 digits";
  }
  // Comes last, so that a mistake in form is reported by its own reason and not as a mere
  // mismatch.
  if (sign != expectedSignature(entries, signingKey)) return "\"sign\" does not match";
  return {};
}

}  // namespace standin
