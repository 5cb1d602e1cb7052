#include "platform/base/value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

namespace base {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Length of the white space or line break at the start of `s` (0 when there is none). Besides ASCII it
// knows the Unicode spaces a server's text may carry: no-break, ideographic and the typographic ones.
std::size_t blankAt(std::string_view s) {
  if (s.empty()) return 0;
  auto c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && s.size() >= 2) {
    auto c1 = static_cast<unsigned char>(s[1]);
    return (c1 == 0x85 || c1 == 0xA0) ? 2 : 0;
  }
  if (s.size() < 3) return 0;
  auto c1 = static_cast<unsigned char>(s[1]);
  auto c2 = static_cast<unsigned char>(s[2]);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
  if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view skipBlanks(std::string_view s) {
  while (std::size_t n = blankAt(s)) s.remove_prefix(n);
  return s;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::int64_t parseInteger(std::string_view s) {
  s = skipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Accumulate the magnitude as unsigned so that the most negative value is reachable.
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(kInt64Max) + 1;
  std::uint64_t magnitude = 0;
  for (char c : s) {
    if (!isDigit(c)) break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (kLimit - digit) / 10) {
      magnitude = kLimit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude >= kLimit ? kInt64Min : -static_cast<std::int64_t>(magnitude);
  return magnitude >= kLimit ? kInt64Max : static_cast<std::int64_t>(magnitude);
}

std::int32_t clampToInt32(std::int64_t v) {
  if (v > kInt32Max) return kInt32Max;
  if (v < kInt32Min) return kInt32Min;
  return static_cast<std::int32_t>(v);
}

std::int64_t truncatedInt64(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exact in double; anything at or beyond it does not fit.
  if (d >= 9223372036854775808.0) return kInt64Max;
  if (d < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(d);
}

std::int64_t integerOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(kInt64Max) ? kInt64Max : static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float:
      return truncatedInt64(v.get<double>());
    case Json::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Json::value_t::string:
      return parseInteger(v.get_ref<const std::string&>());
    default:
      return 0;
  }
}

std::int32_t int32Of(const Json& v) {
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 2147483648.0) return kInt32Max;
    if (d <= -2147483649.0) return kInt32Min;
    return static_cast<std::int32_t>(d);
  }
  return clampToInt32(integerOf(v));
}

// The decimal number at the start of a text: sign, mantissa and exponent, without leading blanks.
struct DecimalPrefix {
  bool found = false;
  bool negative = false;
  std::string_view unsigned_;  // from the first digit or point to the end of the number
  bool overflows = false;      // meaningful only when the conversion reports a range error
};

DecimalPrefix scanDecimal(std::string_view s) {
  DecimalPrefix p;
  s = skipBlanks(s);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    p.negative = s[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  // Decimal position of the first significant digit, to tell an overflow from an underflow.
  long long leadingPower = 0;
  bool significant = false;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) {
    if (s[i] != '0') significant = true;
    if (significant) ++leadingPower;
    ++digits;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      if (!significant) {
        if (s[i] != '0')
          significant = true;
        else
          --leadingPower;
      }
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return p;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      negativeExponent = s[j] == '-';
      ++j;
    }
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) {
        if (exponent < 1'000'000) exponent = exponent * 10 + (s[j] - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  p.found = true;
  p.unsigned_ = s.substr(start, i - start);
  p.overflows = leadingPower + exponent > 0;
  return p;
}

template <typename F>
F parseFloating(std::string_view s) {
  DecimalPrefix p = scanDecimal(s);
  if (!p.found) return 0;
  F value = 0;
  auto [end, ec] = std::from_chars(p.unsigned_.data(), p.unsigned_.data() + p.unsigned_.size(), value,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = p.overflows ? std::numeric_limits<F>::infinity() : F(0);
  } else if (ec != std::errc()) {
    value = 0;
  }
  return p.negative ? -value : value;
}

double doubleOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return static_cast<double>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return v.get<double>();
    case Json::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::string:
      return parseFloating<double>(v.get_ref<const std::string&>());
    default:
      return 0.0;
  }
}

float floatOf(const Json& v) {
  if (v.is_string()) return parseFloating<float>(v.get_ref<const std::string&>());
  // Beyond the float range the platform's reader gives an infinity of the sign.
  const double d = doubleOf(v);
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

bool boolOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return v.get<double>() != 0.0;
    case Json::value_t::boolean:
      return v.get<bool>();
    case Json::value_t::string: {
      std::string_view s = skipBlanks(v.get_ref<const std::string&>());
      if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
      while (!s.empty() && s[0] == '0') s.remove_prefix(1);
      if (s.empty()) return false;
      char c = s[0];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return false;
  }
}

// Shortest digits that read back as the same double, laid out as printf's %g does with room for 17
// digits: plain decimals from 0.0001 up to 17 integer digits, exponent form beyond.
std::string formatDouble(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  if (d == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  if (ec != std::errc()) return "0";
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci[0] == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

  if (exponent >= -4 && exponent < 17) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, integerDigits);
        out += '.';
        out.append(digits, integerDigits);
      }
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += exponent < 0 ? "e-" : "e+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string textOfValue(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return v.get<std::string>();
    case Json::value_t::number_integer:
      return std::to_string(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return formatDouble(v.get<double>());
    case Json::value_t::boolean:
      return v.get<bool>() ? "1" : "0";
    default:
      return {};
  }
}

const Json& emptyArray() {
  static const Json kEmpty = Json::array();
  return kEmpty;
}

const Json& emptyObject() {
  static const Json kEmpty = Json::object();
  return kEmpty;
}

}  // namespace

int intValue(const Json& value) {
  return int32Of(value);
}
int intValue(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? int32Of(*v) : 0;
}

std::int64_t integerValue(const Json& value) {
  return integerOf(value);
}
std::int64_t integerValue(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? integerOf(*v) : 0;
}

float floatValue(const Json& value) {
  return floatOf(value);
}
float floatValue(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? floatOf(*v) : 0.0f;
}

double doubleValue(const Json& value) {
  return doubleOf(value);
}
double doubleValue(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? doubleOf(*v) : 0.0;
}

bool boolValue(const Json& value) {
  return boolOf(value);
}
bool boolValue(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v && boolOf(*v);
}

std::string textOf(const Json& value) {
  return textOfValue(value);
}
std::string textOf(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? textOfValue(*v) : std::string();
}

const Json& listOf(const Json& value) {
  return value.is_array() ? value : emptyArray();
}
const Json& listOf(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? listOf(*v) : emptyArray();
}

const Json& objectOf(const Json& value) {
  return value.is_object() ? value : emptyObject();
}
const Json& objectOf(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? objectOf(*v) : emptyObject();
}

std::int64_t saturatedInt64(double value) {
  return truncatedInt64(value);
}

int saturatedInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return kInt32Max;
  if (value <= -2147483649.0) return kInt32Min;
  return static_cast<int>(value);
}

}  // namespace base
