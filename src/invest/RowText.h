#pragma once

#include <string>

#include "core/widgets/IdentifyView.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/text/AttributedString.h"

// Text measuring and styling that the market's rows and pages share.
namespace RowText {

// The width `text` takes on one line in the system font of `size`.
double titleFont(const std::string& text, double size);

// `text` in `color`: its last `length` characters in the system font of `size2`, the ones before them
// in `size1`. A text shorter than `length` is all in `size2`.
ui::AttributedString textFont1Font2LengthTextColor(const std::string& text, double size1, double size2,
                                                   std::size_t length, const ui::Color& color);

// The width a styled text takes on one line (its runs' own fonts, `fallbackSize` where a run has none).
double styledWidth(const ui::AttributedString& text, double fallbackSize);

// `text` without its last `count` characters; a shorter text gives the empty text.
std::string dropLast(const std::string& text, std::size_t count);

// The rows' badges: image `image` with the two-line `text` over it in the system font of 12 points on
// the design's 568-point height.
void setUpBadge(IdentifyView& badge, const ui::Rect& frame, const char* image, const char* text);

// The width and height of the main screen, which the rows scale their frames by.
double screenWidth();
double screenHeight();

}  // namespace RowText
