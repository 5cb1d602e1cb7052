/*
 * Recognises the server's result address and reads a message and a success flag from it. `parse`
 * looks for the marker, then compares origins, and only then lets `read` take the text apart. The
 * reading goes by position between equals signs, not by parameter name.
 */
#include "shell/WebFlowResult.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/base/BuildSettings.h"
#include "platform/base/Text.h"
#include "platform/ui/web/URLRequest.h"

namespace {

// Empty pieces are kept and at least one is returned: "a=b=" gives "a", "b" and "".
std::vector<std::string> splitAtEquals(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find('=', start);
    parts.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
    if (mark == std::string::npos) return parts;
    start = mark + 1;
  }
}

// A malformed escape leaves the text as the server wrote it rather than losing the message.
std::string decoded(const std::string& text) {
  return base::percentDecode(text).value_or(text);
}

std::string lower(std::string text) {
  // The character goes in as unsigned because std::tolower is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<int> effectivePort(const ui::URL& url) {
  if (url.port()) return url.port();
  if (url.scheme() == "http") return 80;
  if (url.scheme() == "https") return 443;
  return std::nullopt;
}

}  // namespace

bool WebFlowResult::sameOrigin(const std::string& address, const std::string& other) {
  const auto a = ui::URL::URLWithString(address);
  const auto b = ui::URL::URLWithString(other);
  // Two addresses without a host never match. Testing one host is enough, since the other must
  // equal it.
  if (!a || !b || a->host().empty()) return false;
  return a->scheme() == b->scheme() && lower(a->host()) == lower(b->host()) &&
         effectivePort(*a) == effectivePort(*b);
}

WebFlowResult WebFlowResult::read(const std::string& address) {
  const auto parts = splitAtEquals(address);
  WebFlowResult result;
  if (parts.size() >= 2) {
    const std::string& p1 = parts[1];
    // With "code=000&msg=Done" the second piece is "000&msg", so the message is the third, "Done".
    // With "msg=Done&code=000" it is "Done&code", cut at the ampersand. The size test keeps the
    // subtraction from wrapping.
    if (p1.size() >= 3 && p1.compare(p1.size() - 3, 3, "msg") == 0) {
      if (parts.size() >= 3) result.message = decoded(parts[2]);
    } else {
      result.message = decoded(p1.substr(0, p1.find('&')));
    }
    result.success = p1 == std::string(kSuccessCode) + "&msg" || parts.back() == kSuccessCode;
  }
  return result;
}

std::optional<WebFlowResult> WebFlowResult::parse(const std::string& address,
                                                  const std::string& apiBaseAddress) {
  if (address.find(kSignalMarker) == std::string::npos) return std::nullopt;
  if (!sameOrigin(address, apiBaseAddress)) return std::nullopt;
  return read(address);
}

std::optional<WebFlowResult> WebFlowResult::parse(const std::string& address) {
  return parse(address, base::BuildSettings::current().apiBaseAddress);
}
