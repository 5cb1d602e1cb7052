// The checked join of a server's image or page path onto the API base address: whatever the server
// sends, the result is empty, the text itself when it is an absolute http(s) address, or an address on
// the API's own host.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/api/ServerAddress.h"
#include "platform/base/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  const std::string address = absoluteServerAddress(text);
  if (address.empty() || address == text) return 0;
  const std::string& base = base::BuildSettings::current().apiBaseAddress;
  // The joined path starts right after the base address and cannot open another authority.
  if (!address.starts_with(base) || address.size() <= base.size() || address[base.size()] != '/')
    __builtin_trap();
  if (address.find("//", base.size()) != std::string::npos ||
      address.find('@', base.size()) != std::string::npos)
    __builtin_trap();
  return 0;
}
