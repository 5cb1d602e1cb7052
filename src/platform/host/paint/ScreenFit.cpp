#include "platform/host/paint/ScreenFit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace host {

namespace {

constexpr double kSmallestOpeningScale = 1;
constexpr double kLargestOpeningScale = 4;
constexpr double kOpeningSteps = 4;  // a quarter
// Rounding of a quotient that is a whole step by rights must not drop it a step.
constexpr double kSlack = 1e-9;

}  // namespace

ScreenFit::ScreenFit(ui::Size screen, double width, double height, int factor)
    : screen_(screen), factor_(std::max(1, factor)) {
  const double fits = std::min(width / screen.width, height / screen.height);
  // A window not yet laid out has no size; it shows the screen at one pixel a point until it has.
  scale_ = fits > 0 && std::isfinite(fits) ? fits : 1;
  // The picture is whole device pixels, its corner on a whole one.
  const double pictureWidth = pixelsFor(screen.width, deviceScale());
  const double pictureHeight = pixelsFor(screen.height, deviceScale());
  origin_ = {std::max(0.0, std::floor((width * factor_ - pictureWidth) / 2)) / factor_,
             std::max(0.0, std::floor((height * factor_ - pictureHeight) / 2)) / factor_};
}

ui::Point ScreenFit::toPoints(ui::Point inWindow) const {
  return {(inWindow.x - origin_.x) / scale_, (inWindow.y - origin_.y) / scale_};
}

std::optional<ui::Point> ScreenFit::toPointsOnScreen(ui::Point inWindow) const {
  const ui::Point point = toPoints(inWindow);
  if (!ui::Rect(0, 0, screen_.width, screen_.height).contains(point)) return std::nullopt;
  return point;
}

int ScreenFit::pixelsFor(double points, double scale) {
  const double pixels = std::ceil(points * scale - kSlack);
  return pixels >= 1 && pixels < INT_MAX ? static_cast<int>(pixels) : 1;
}

double ScreenFit::openingScale(ui::Size screen, ui::Size area) {
  const double fits = std::min(area.width / screen.width, area.height / screen.height);
  const double stepped = std::floor(fits * kOpeningSteps + kSlack) / kOpeningSteps;
  if (!std::isfinite(stepped)) return kSmallestOpeningScale;
  return std::clamp(stepped, kSmallestOpeningScale, kLargestOpeningScale);
}

}  // namespace host
