/*
 * Measures, styles and trims short texts and dresses the badges for rows that scale with the
 * screen. Lengths and ranges are counted in the units of the text classes, not in the bytes of the
 * UTF-8 strings passed in.
 */
#include "invest/RowText.h"

#include <limits>

#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace RowText {

// The width is unbounded, so the text does not wrap and the result is its full length on one line.
double titleFont(const std::string& text, double size) {
  const ui::Font font = ui::Font::systemFontOfSize(size);
  return ui::TextMeasure::boundingRectWithSize(text, font, ui::Size{std::numeric_limits<double>::max(), size})
      .width();
}

ui::AttributedString textFont1Font2LengthTextColor(const std::string& text, double size1, double size2,
                                                   std::size_t length, const ui::Color& color) {
  ui::AttributedString styled(text);
  const std::size_t total = styled.length();
  // The sizes are unsigned, so a plain subtraction would wrap for a short text. With 8 units and a
  // length of 3 the head is 5; with 2 units it is 0.
  const std::size_t head = total > length ? total - length : 0;
  styled.addColor(color, ui::Range{0, total});
  styled.addFont(ui::Font::systemFontOfSize(size1), ui::Range{0, head});
  styled.addFont(ui::Font::systemFontOfSize(size2), ui::Range{head, total - head});
  return styled;
}

double styledWidth(const ui::AttributedString& text, double fallbackSize) {
  return ui::TextMeasure::boundingRectWithSize(text, ui::Font::systemFontOfSize(fallbackSize),
                                               ui::Size{std::numeric_limits<double>::max(), 1000})
      .width();
}

// Counts UTF-16 units: "12.50元" has 6, so dropping 1 leaves "12.50", although the last character
// takes three bytes in UTF-8.
std::string dropLast(const std::string& text, std::size_t count) {
  const std::size_t total = ui::utf16Length(text);
  if (total <= count) return {};
  return ui::utf16Substring(text, ui::Range{0, total - count});
}

void setUpBadge(IdentifyView& badge, const ui::Rect& frame, const char* image, const char* text) {
  badge.setFrame(frame);
  badge.backImg()->setImage(ui::Image::named(image));
  badge.titleName()->setText(text);
  // Scales with the screen's height: 12 points at 568, about 14.1 at 667.
  badge.titleName()->setFont(ui::Font::systemFontOfSize(12 * screenHeight() / 568));
}

double screenWidth() {
  return ui::Screen::main().bounds().width();
}

double screenHeight() {
  return ui::Screen::main().bounds().height();
}

}  // namespace RowText
