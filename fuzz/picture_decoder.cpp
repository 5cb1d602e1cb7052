// The picture decoder on any bytes a server or the disk cache hands it.
#include "FuzzInput.h"

#include "platform/ui/pictures/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto image = ui::Image::fromData(fuzz::textOf(data, size))) {
    const auto size = image->size();
    if (!(size.width > 0 && size.height > 0)) __builtin_trap();
  }
  return 0;
}
