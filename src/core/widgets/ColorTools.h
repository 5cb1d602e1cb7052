#pragma once

#include <string_view>

#include "platform/ui/graphics/Color.h"

class ColorTools {
 public:
  // An opaque colour from six hex digits, with or without a leading "#" or "0x", in either case, blanks
  // around allowed. Anything else (the three-digit short form included) gives the clear colour.
  static ui::Color colorWithHexString(std::string_view text);
};
