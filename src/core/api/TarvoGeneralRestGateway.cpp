/*
 * Builds the signed address in one pass over the sorted parameters, growing the signed text and
 * the query side by side so both keep the same order.
 */
#include "core/api/TarvoGeneralRestGateway.h"

#include "core/api/NSStringTarvo.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

std::optional<std::string> TarvoGeneralRestGateway::buildUrlKeyParameters(std::string_view address,
                                                                          std::string_view key,
                                                                          Params& parameters) {
  // Checked before anything is written, so a refused call leaves the map unchanged.
  if (parameters.count("_s") || parameters.count("_t") || NSStringTarvo::isEmpty(key)) return std::nullopt;
  parameters["_t"] = base::formatDate(base::Clock::current().now(), "yyyy-MM-dd HH:mm:ss");

  std::string url(address);
  // "/a" gets "?", "/a?x=1" gets "&", "/a?" gets nothing.
  if (!url.ends_with('?') && !url.ends_with('&')) url += url.find('?') != std::string::npos ? '&' : '?';

  // The map keeps its keys in ascending byte order, which is the order the signature is computed in.
  std::string signing;
  bool first = true;
  for (const auto& [name, value] : parameters) {
    if (!first) {
      signing += '&';
      url += '&';
    }
    first = false;
    // The signature covers the raw value, the address carries it percent-encoded.
    signing += name + '=' + value;
    url += name + '=' + base::percentEncode(value);
  }
  signing += key;
  return url + "&_s=" + NSStringTarvo::md5(signing);
}
