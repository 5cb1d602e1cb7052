/*
 * Parses address text into URL values by a hand-written scan and leaves only the joining of
 * relative references to libcurl. URL::URLWithString is the common gate: splitAddress cuts the
 * text, the checks then accept or refuse the pieces, and the joined result and both request
 * factories go through it too. Failure is reported as an empty optional, so callers test the
 * result before they use it. A URLRequest then carries the parsed URL with its policy, timeout and
 * headers.
 */
#include "platform/ui/web/URLRequest.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/net/CurlLibrary.h"

namespace ui {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A letter first, then letters, digits, '+', '-' or '.': "svn+ssh" passes, "1http" and the empty
// text do not.
bool isValidScheme(const std::string& scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// The parts of the generic address syntax ("scheme:" "//authority" path "?query" "#fragment"), split by
// one plain scan; any text splits, so the checks of the caller decide what counts as an address.
struct AddressParts {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::string query;
  std::optional<std::string> fragment;
};

AddressParts splitAddress(const std::string& text) {
  AddressParts parts;
  std::string_view rest(text);
  // The first delimiter must be the colon, otherwise the text has no scheme: in "a/b:c" the slash
  // comes first, and in ":x" nothing stands before the colon.
  if (const size_t colon = rest.find_first_of(":/?#");
      colon != std::string_view::npos && colon > 0 && rest[colon] == ':') {
    parts.scheme = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // An authority that runs to the end of the text finds no delimiter; the minimum turns npos
    // into the size, since remove_prefix must not go past the end.
    const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    parts.authority = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  // The fragment goes before the query is looked for, so a '?' after the '#' stays in the
  // fragment.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  parts.path = std::string(rest);
  return parts;
}

struct CurlUrlDeleter {
  void operator()(CURLU* handle) const { net::curl()->url_cleanup(handle); }
};

}  // namespace

// Whitespace anywhere refuses the text, and a scheme is required. An authority is not:
// "about:blank" parses with an empty host and the path "blank".
std::optional<URL> URL::URLWithString(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  AddressParts parts = splitAddress(text);
  if (!parts.scheme) return std::nullopt;
  URL url;
  url.text_ = text;
  url.scheme_ = lowercase(*parts.scheme);
  if (!isValidScheme(url.scheme_)) return std::nullopt;
  if (parts.authority) {
    std::string authority = std::move(*parts.authority);
    // Cuts up to the last '@', so "u:p@h:80" is read as host "h" and port 80. Only the parts lose
    // the user and password; text_ still holds them.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    size_t portColon = std::string::npos;
    // The colons inside brackets belong to the host, so a port counts only right after the ']'. In
    // "[::1]:8080" the bracket closes at 4, the port colon is at 5, and the host is stored as
    // "::1".
    if (!authority.empty() && authority[0] == '[') {
      size_t close = authority.find(']');
      if (close == std::string::npos) return std::nullopt;
      if (close + 1 < authority.size() && authority[close + 1] == ':') portColon = close + 1;
      url.host_ = authority.substr(1, close - 1);
    } else {
      // Without a colon this is npos, and substr then takes the whole authority as the host.
      portColon = authority.rfind(':');
      url.host_ = authority.substr(0, portColon);
    }
    if (portColon != std::string::npos) {
      std::string digits = authority.substr(portColon + 1);
      // A colon with nothing after it, as in "h:", counts as no port. The limit of five digits
      // comes before std::stoi, so the number cannot overflow it; 65535 is the highest port taken.
      if (!digits.empty()) {
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return std::nullopt;
        int port = std::stoi(digits);
        if (port > 65535) return std::nullopt;
        url.port_ = port;
      }
    }
  }
  url.path_ = std::move(parts.path);
  url.query_ = std::move(parts.query);
  url.hasFragment_ = parts.fragment.has_value();
  url.fragment_ = parts.fragment.value_or("");
  return url;
}

std::optional<URL> URL::URLWithStringRelativeToURL(const std::string& text, const URL& base) {
  if (auto absolute = URLWithString(text)) return absolute;
  if (!net::curl()) return std::nullopt;
  std::unique_ptr<CURLU, CurlUrlDeleter> handle(net::curl()->url());
  if (!handle) return std::nullopt;
  // Lets libcurl take addresses whose scheme it has no protocol support for.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
  if (net::curl()->url_set(handle.get(), CURLUPART_URL, base.absoluteString().c_str(), flags) != CURLUE_OK) {
    return std::nullopt;
  }
  // Setting the whole address on a handle that already holds one resolves the new text against it,
  // so the base has to be set first.
  if (net::curl()->url_set(handle.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK)
    return std::nullopt;
  char* joined = nullptr;
  if (net::curl()->url_get(handle.get(), CURLUPART_URL, &joined, 0) != CURLUE_OK || !joined)
    return std::nullopt;
  // The text belongs to the caller and must go back through libcurl's own free, hence the copy
  // before it is released.
  std::string result(joined);
  net::curl()->free(joined);
  return URLWithString(result);
}

std::string URL::stringWithoutFragment() const {
  if (!hasFragment_) return text_;
  return text_.substr(0, text_.size() - fragment_.size() - 1);
}

URLRequest::URLRequest(URL url, CachePolicy policy, double timeoutInterval)
    : url_(std::move(url)), cachePolicy_(policy), timeoutInterval_(timeoutInterval) {}

std::optional<URLRequest> URLRequest::requestWithURL(const std::string& address) {
  auto url = URL::URLWithString(address);
  if (!url) return std::nullopt;
  return URLRequest(std::move(*url));
}

std::optional<URLRequest> URLRequest::requestWithURLCachePolicyTimeoutInterval(const std::string& address,
                                                                               CachePolicy policy,
                                                                               double timeoutInterval) {
  auto url = URL::URLWithString(address);
  if (!url) return std::nullopt;
  return URLRequest(std::move(*url), policy, timeoutInterval);
}

// Field names match without regard to case. Setting "accept" after "Accept" replaces the value but
// keeps the first spelling and position, so a field set here is not repeated.
void URLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
  auto same = [&](const auto& entry) { return lowercase(entry.first) == lowercase(field); };
  auto it = std::find_if(headers_.begin(), headers_.end(), same);
  if (it != headers_.end()) {
    it->second = value;
  } else {
    headers_.emplace_back(field, value);
  }
}

}  // namespace ui
