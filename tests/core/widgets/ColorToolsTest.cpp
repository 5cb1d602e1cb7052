/*
 * Checks how colour texts are read: surrounding white space and one prefix, # or 0x, are dropped,
 * and exactly six characters must remain. Anything else gives the clear colour, not an error.
 */
#include "core/widgets/ColorTools.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorTools, ReadsSixHexDigitsInAnyAcceptedForm) {
  // The hex pair d9 is 13 * 16 + 9 = 217, scaled to the range 0 to 1.
  const ui::Color lightGrey = ui::Color::colorWithRedGreenBlueAlpha(217 / 255.0, 217 / 255.0, 217 / 255.0, 1);
  struct Case {
    const char* text;
    ui::Color want;
  } cases[] = {
      {" #d9d9d9 ", lightGrey},
      {"#D9D9D9", lightGrey},
      {"d9d9d9", lightGrey},
      {"0xd9d9d9", lightGrey},
      {"0XD9D9D9", lightGrey},
      {"\n\t#d9D9d9\r\n", lightGrey},
      {"#FF8000", ui::Color::colorWithRedGreenBlueAlpha(1, 128 / 255.0, 0, 1)},
      {"000000", ui::Color::blackColor()},
      // A pair is read by its leading hex digits, as a hex scanner would.
      {"#1G2H3I", ui::Color::colorWithRedGreenBlueAlpha(1 / 255.0, 2 / 255.0, 3 / 255.0, 1)},
      {"#GG0000", ui::Color::blackColor()},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorTools::colorWithHexString(c.text), c.want) << c.text;
}

TEST(ColorTools, AnythingElseIsClear) {
  // Only one prefix is dropped: "0x#d9d9d" leaves six characters, but the first is a #, so it
  // stays clear. Six spaces have the right length only until they are trimmed.
  for (const char* text : {"#d9d9d", "d9d9d", "#ddd", "#d9d9d9d", "d9d9d9d9", "0x#d9d9d", "", "      ", "red",
                           "#\u3000d9d9d9"}) {
    EXPECT_EQ(ColorTools::colorWithHexString(text), ui::Color::clearColor()) << text;
  }
}

}  // namespace
