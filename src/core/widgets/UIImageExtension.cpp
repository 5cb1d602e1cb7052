/*
 * Looks images up by name, trying the "_os7" variant first when the stored system version reads as
 * 7 or more. The version is one string for the whole process, starting as "8.0", so setting it
 * affects all later lookups, including those for stretchable images.
 */
#include "core/widgets/UIImageExtension.h"

#include <nlohmann/json.hpp>

#include "platform/base/value.h"

namespace UIImageExtension {

namespace {

std::string& storedSystemVersion() {
  static std::string version = "8.0";
  return version;
}

}  // namespace

std::string systemVersion() {
  return storedSystemVersion();
}

void setSystemVersion(std::string version) {
  storedSystemVersion() = std::move(version);
}

std::shared_ptr<ui::Image> imageWithName(const std::string& name) {
  if (base::doubleValue(Json(systemVersion())) >= 7) {
    if (auto flat = ui::Image::namedIfExists(name + "_os7")) return flat;
  }
  return ui::Image::namedIfExists(name);
}

std::shared_ptr<ui::Image> resizedImage(const std::string& name) {
  auto image = imageWithName(name);
  if (!image) return nullptr;
  // Whole points only, so that one centre line and one centre column stretch.
  int leftCap = static_cast<int>(image->size().width * 0.5);
  // The cast drops the fraction: a height of 25 points gives 12.5 and so a cap of 12.
  int topCap = static_cast<int>(image->size().height * 0.5);
  return image->stretchableImageWithLeftCapWidthTopCapHeight(leftCap, topCap);
}

}  // namespace UIImageExtension
