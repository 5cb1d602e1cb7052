#include "core/api/ServerAddress.h"

#include "platform/base/BuildSettings.h"

namespace {

// The host part of an absolute address ("user:pass@host:port") holds no "@" (credentials would be sent
// to the host named after it) and no "\" (read as "/" by some parsers, moving the host).
bool hasPlainHost(std::string_view address) {
  const auto start = address.find("://") + 3;
  const auto end = address.find_first_of("/?#", start);
  const auto host =
      address.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return host.find_first_of("@\\") == std::string_view::npos;
}

}  // namespace

std::string absoluteServerAddress(std::string_view text) {
  if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) {
    return hasPlainHost(text) ? std::string(text) : std::string();
  }
  if (text.empty() || text.front() != '/') return {};
  if (text.find('@') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.find("//") != std::string_view::npos) {
    return {};
  }
  return base::BuildSettings::current().apiBaseAddress + std::string(text);
}
