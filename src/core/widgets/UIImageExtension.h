#pragma once

#include <memory>
#include <string>

#include "platform/ui/pictures/Image.h"

// Image lookup that prefers the flat-design variant of an image on newer systems.
namespace UIImageExtension {

// On a system of version 7 or later the image "<name>_os7" when there is one, else the image `name`;
// null when neither exists.
std::shared_ptr<ui::Image> imageWithName(const std::string& name);
// imageWithName made stretchable about its centre line and column (caps of half its width and half its
// height, in whole points); null when the image does not exist.
std::shared_ptr<ui::Image> resizedImage(const std::string& name);

// The device's system version as the platform reports it ("8.0"); read as a number by imageWithName.
// FIXME: belongs to the platform's device object, which the stand-in does not offer yet; kept here
// until it does so that tests can play an older system.
std::string systemVersion();
void setSystemVersion(std::string version);

}  // namespace UIImageExtension
