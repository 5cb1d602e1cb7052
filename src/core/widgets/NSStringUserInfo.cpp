/*
 * Masks, cuts and checks personal details held as text, without keeping any state. Both masking
 * functions share one helper that swaps a fixed span for asterisks. The identity number check
 * first brings a 15-digit number to the 18-character form, then tests area, characters, birth date
 * and check character in that order, stopping at the first failure.
 */
#include "core/widgets/NSStringUserInfo.h"

#include <array>
#include <cstdio>

#include "core/api/NSStringTarvo.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

namespace NSStringUserInfo {
namespace {

// Text that ends at or before `from` comes back unchanged. Otherwise the whole mask replaces the
// span: with 3, 4 and four asterisks, abcdefghijk becomes abc****hijk.
std::string maskRange(std::string_view text, std::ptrdiff_t from, std::ptrdiff_t count,
                      std::string_view mask) {
  if (base::nsLength(text) <= static_cast<std::size_t>(from)) return std::string(text);
  return base::nsSubstring(text, 0, from) + std::string(mask) + base::nsSubstring(text, from + count);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// True for empty text, so callers settle the length themselves.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// Does not check its input: the characters must be digits, and `from` must not lie past the end or
// substr throws.
int numberAt(std::string_view digits, std::size_t from, std::size_t count) {
  int value = 0;
  for (char c : digits.substr(from, count)) value = value * 10 + (c - '0');
  return value;
}

// GB 11643-1999: the weighted sum of the first 17 digits modulo 11 picks the check character.
char checkCharacter(std::string_view first17) {
  static constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kChecks[] = "10X98765432";
  int sum = 0;
  for (std::size_t i = 0; i < kWeights.size(); ++i) sum += (first17[i] - '0') * kWeights[i];
  // The remainder runs from 0 to 10, one for each of the eleven characters; a remainder of 2 gives
  // X.
  return kChecks[sum % 11];
}

}  // namespace

std::string phoneNumToAsterisk(std::string_view phone) {
  return maskRange(phone, 3, 4, "****");
}

std::string idCardToAsterisk(std::string_view idCard) {
  return maskRange(idCard, 4, 10, "**********");
}

bool validateEmail(std::string_view email) {
  return NSStringTarvo::isEmail(email);
}

bool validateMobile(std::string_view mobile) {
  // ^((13[0-9])|(15[^4,\D])|(18[0,0-9]))\d{8}$ written out.
  if (mobile.size() != 11 || !allDigits(mobile) || mobile[0] != '1') return false;
  switch (mobile[1]) {
    case '3':
    case '8':
      return true;
    case '5':
      return mobile[2] != '4';
    default:
      return false;
  }
}

std::string getStringWithRangeValue1Value2(std::string_view text, std::ptrdiff_t location,
                                           std::ptrdiff_t length) {
  return base::nsSubstring(text, location, length);
}

bool areaCode(std::string_view code) {
  static constexpr std::string_view kCodes[] = {"11", "12", "13", "14", "15", "21", "22", "23", "31",
                                                "32", "33", "34", "35", "36", "37", "41", "42", "43",
                                                "44", "45", "46", "50", "51", "52", "53", "54", "61",
                                                "62", "63", "64", "65", "71", "81", "82", "91"};
  for (std::string_view known : kCodes) {
    if (code == known) return true;
  }
  return false;
}

bool validateIdCard(std::string_view idCard) {
  std::string number;
  if (idCard.size() == 15) {
    // The first generation wrote the year without its century and had no check character.
    if (!allDigits(idCard)) return false;
    // Six area digits, the century and the other nine digits make the 17 that checkCharacter
    // needs; a birth date written 900101 becomes 19900101.
    number = std::string(idCard.substr(0, 6)) + "19" + std::string(idCard.substr(6));
    // Computed here, so the final comparison holds by construction for the 15-digit form.
    number += checkCharacter(number);
  } else if (idCard.size() == 18) {
    number = idCard;
  } else {
    return false;
  }
  if (!areaCode(number.substr(0, 2))) return false;

  const std::string_view first17 = std::string_view(number).substr(0, 17);
  const char last = number[17];
  // Must come before the date and check steps, which subtract '0' from each character without
  // testing it.
  if (!allDigits(first17) || !(isDigit(last) || last == 'X' || last == 'x')) return false;

  // Zero-padded, as the date reader wants every field at its full width.
  char date[40];
  // Year, month and day start at positions 6, 10 and 12, so 19900101 is written as 1990-01-01.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d 12:01:01", numberAt(first17, 6, 4),
                numberAt(first17, 10, 2), numberAt(first17, 12, 2));
  if (!base::parseDate(date, "yyyy-MM-dd HH:mm:ss")) return false;

  return last == checkCharacter(first17);
}

}  // namespace NSStringUserInfo
