/*
 * Hands colours to the current graphics context and works out the contrast between them.
 * contrastRatio flattens both colours to opaque, the background over white and the foreground over
 * that, then compares luminances. withContrastAgainst searches for a mix that reaches a wanted
 * ratio, and controlColorOn uses it only while the shared highContrast flag is on.
 */
#include "platform/ui/graphics/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphics/GraphicsContext.h"

namespace ui {

std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

void Color::set() const {
  setFill();
  setStroke();
}

void Color::setFill() const {
  GraphicsContext::setFillColor(*this);
}

void Color::setStroke() const {
  GraphicsContext::setStrokeColor(*this);
}

namespace {

bool highContrast = false;

// Turns an sRGB component into linear light, the only form in which the channel weights below may
// be added.
double channelLuminance(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Color& c) {
  return 0.2126 * channelLuminance(c.red) + 0.7152 * channelLuminance(c.green) +
         0.0722 * channelLuminance(c.blue);
}

Color blendedOver(const Color& top, const Color& under) {
  const double a = std::clamp(top.alpha, 0.0, 1.0);
  return Color{top.red * a + under.red * (1 - a), top.green * a + under.green * (1 - a),
               top.blue * a + under.blue * (1 - a), 1};
}

Color mixed(const Color& from, const Color& to, double t) {
  return Color{from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
               from.blue + (to.blue - from.blue) * t, from.alpha + (to.alpha - from.alpha) * t};
}

}  // namespace

double contrastRatio(const Color& foreground, const Color& background) {
  const Color back = blendedOver(background, Color::whiteColor());
  const double a = luminance(blendedOver(foreground, back));
  const double b = luminance(back);
  // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1, whichever of the
  // two is lighter.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Color withContrastAgainst(const Color& color, const Color& background, double ratio) {
  if (contrastRatio(color, background) >= ratio) return color;
  // Towards black or white, whichever the background is farther from, and opaque on the way.
  const Color back = blendedOver(background, Color::whiteColor());
  // Black's and white's ratios against one background multiply to 21, so the larger is at least
  // 4.58, enough for both 4.5 and 3.
  const Color end = contrastRatio(Color::blackColor(), back) >= contrastRatio(Color::whiteColor(), back)
                        ? Color::blackColor()
                        : Color::whiteColor();
  double low = 0;
  double high = 1;
  for (int i = 0; i < 24; ++i) {
    const double mid = (low + high) / 2;
    (contrastRatio(mixed(color, end, mid), back) >= ratio ? high : low) = mid;
  }
  // `high` is the last mix that passed, so it is returned rather than `low`; if none passed it is
  // still 1, plain black or white.
  return mixed(color, end, high);
}

bool isHighContrast() {
  return highContrast;
}

void setHighContrast(bool on) {
  highContrast = on;
}

Color controlColorOn(const Color& color, const Color& background) {
  return highContrast ? withContrastAgainst(color, background, kControlContrast) : color;
}

}  // namespace ui
