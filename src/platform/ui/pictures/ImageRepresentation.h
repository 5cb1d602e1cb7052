#pragma once

#include <string>

#include "platform/ui/pictures/Image.h"

namespace ui {

// The image as JPEG bytes at a compression quality from 0 (smallest) to 1 (best), clamped; the pixels
// are encoded as they are, without the image's scale. Empty for a placeholder or when encoding fails.
// JPEG has no transparency: transparent parts come out black. Thread-safe.
std::string ImageJPEGRepresentation(const Image& image, double compressionQuality);

}  // namespace ui
