#include "content/ArticleHtml.h"

#include "core/api/ServerAddress.h"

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
    out.append(absoluteServerAddress(source.substr(start, end - start)));
    from = end;
  }
  out.append(source.substr(from));
  return out;
}

}  // namespace ArticleHtml
