#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

// Readers of values from the server. Fields arrive as numbers or texts as the server pleases, so every
// reader accepts both and converts them the way the phone platform's numbers and texts convert
// themselves: a text is read by its numeric prefix after leading blanks, anything unreadable is 0 (or
// false, or the empty text). The key forms read a member of an object; a value that is not an object, a
// missing key, a null or a value of the wrong kind reads as absent. None of them throws.
namespace base {

// Whole numbers: leading blanks, an optional sign and the leading decimal digits of a text; the rest is
// ignored. Values out of range saturate. A number is truncated toward zero and saturates; true is 1.
int intValue(const Json& value);
int intValue(const Json& object, std::string_view key);
std::int64_t integerValue(const Json& value);
std::int64_t integerValue(const Json& object, std::string_view key);

// Decimal notation only ("1.5", "-.5", "2e3"): the longest such prefix after leading blanks. Hexadecimal,
// "inf" and "nan" read as 0, so that a server's text never turns an amount into something that is not a
// number. Overflow gives an infinity of the sign, underflow 0.
float floatValue(const Json& value);
float floatValue(const Json& object, std::string_view key);
double doubleValue(const Json& value);
double doubleValue(const Json& object, std::string_view key);

// A text is true when, after leading blanks, an optional sign and leading zeros, it starts with Y, y, T,
// t or a digit 1 to 9. A number is true when it is not zero.
bool boolValue(const Json& value);
bool boolValue(const Json& object, std::string_view key);

// A text as it is; a number in its shortest decimal form ("1234.5", "880000", "-3", "0.1"; very large or
// very small magnitudes in exponent form, "1e+20"); true and false as "1" and "0"; anything else as "".
std::string textOf(const Json& value);
std::string textOf(const Json& object, std::string_view key);

// The array (or object) itself, or an empty one. The result refers into the argument, so temporaries are
// refused: keep the answer in a variable first.
const Json& listOf(const Json& value);
const Json& listOf(const Json& object, std::string_view key);
const Json& objectOf(const Json& value);
const Json& objectOf(const Json& object, std::string_view key);
const Json& listOf(Json&& value) = delete;
const Json& listOf(Json&& object, std::string_view key) = delete;
const Json& objectOf(Json&& value) = delete;
const Json& objectOf(Json&& object, std::string_view key) = delete;

// A double truncated toward zero into an integer type, saturating at its ends; NaN gives 0. Converting
// a double out of range directly is undefined, and outside numbers (and sizes worked out from them) can
// be anything.
std::int64_t saturatedInt64(double value);
int saturatedInt(double value);

}  // namespace base
