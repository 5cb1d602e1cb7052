#include "core/widgets/ColorTools.h"

#include <string>

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair is read as a hex scanner reads it: leading blanks skipped, then as many hex digits as stand
// there; none reads as 0.
double component(std::string_view pair) {
  std::size_t i = 0;
  while (i < pair.size() && isBlank(pair[i])) ++i;
  int value = 0;
  for (; i < pair.size() && hexDigitValue(pair[i]) >= 0; ++i) value = value * 16 + hexDigitValue(pair[i]);
  return value / 255.0;
}

}  // namespace

ui::Color ColorTools::colorWithHexString(std::string_view text) {
  // Only blanks of the ASCII range are trimmed: any other character around the digits leaves more than
  // six characters and so gives the clear colour anyway.
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::string_view digits = upper;
  if (digits.size() < 6) return ui::Color::clearColor();
  if (digits.starts_with("0X")) digits.remove_prefix(2);
  if (digits.starts_with("#")) digits.remove_prefix(1);
  if (digits.size() != 6) return ui::Color::clearColor();
  return ui::Color::colorWithRedGreenBlueAlpha(component(digits.substr(0, 2)), component(digits.substr(2, 2)),
                                               component(digits.substr(4, 2)), 1.0);
}
