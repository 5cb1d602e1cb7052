#include "content/ArticleHtml.h"

#include "core/api/ServerAddress.h"
#include "platform/base/BuildSettings.h"

namespace ArticleHtml {

namespace {

constexpr std::string_view kEmptyAlt = "alt=\"\" ";
constexpr std::string_view kRootImage = "<img src=\"/";

std::string withoutEmptyAlts(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t from = 0;
  for (std::size_t at = html.find(kEmptyAlt); at != std::string_view::npos; at = html.find(kEmptyAlt, from)) {
    out.append(html.substr(from, at - from));
    from = at + kEmptyAlt.size();
  }
  out.append(html.substr(from));
  return out;
}

// An address that starts with "//" names its own host and takes the scheme of the page, which is the
// API host's here; the result goes through the checked join like every other address. A third slash
// or a backslash where the host should be names no host: nothing is loaded.
std::string imageAddress(std::string_view address) {
  if (address.rfind("//", 0) != 0) return absoluteServerAddress(address);
  if (address.size() <= 2 || address[2] == '/' || address[2] == '\\') return {};
  const std::string& base = base::BuildSettings::current().apiBaseAddress;
  const std::size_t colon = base.find("://");
  if (colon == std::string::npos) return {};
  return absoluteServerAddress(base.substr(0, colon + 1) + std::string(address));
}

}  // namespace

std::string rewrittenContent(std::string_view html) {
  const std::string text = withoutEmptyAlts(html);
  const std::string_view source = text;
  constexpr std::size_t kOpening = kRootImage.size() - 1;  // up to the quote; the slash is the address's
  std::string out;
  out.reserve(source.size());
  std::size_t from = 0;
  for (std::size_t at = source.find(kRootImage); at != std::string_view::npos;
       at = source.find(kRootImage, from)) {
    const std::size_t start = at + kOpening;
    const std::size_t end = source.find('"', start);
    // An address without its closing quote is not an address this rewriting understands.
    if (end == std::string_view::npos) break;
    out.append(source.substr(from, start - from));
    out.append(imageAddress(source.substr(start, end - start)));
    from = end;
  }
  out.append(source.substr(from));
  return out;
}

}  // namespace ArticleHtml
