/*
 * Keeps page answers in memory, keyed by address, and decides per request whether a stored one may
 * be used. Storing computes a moment of expiry from Cache-Control; looking up compares it with the
 * same clock, or ignores it, as the request's policy says. Stale entries stay in the map until
 * replaced or removed, because some policies still accept them.
 */
#include "platform/ui/web/URLCache.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/base/Clock.h"

namespace ui {
namespace {

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// "max-age = N" of a Cache-Control field in lower case, found by a plain scan; a number too long to be
// a real lifetime is capped at ten years.
std::optional<double> maxAgeOf(std::string_view control) {
  // Capping at each digit keeps the sum bounded however long the number is.
  constexpr double kLongest = 10 * 365 * 86400.0;
  for (size_t at = control.find("max-age"); at != std::string_view::npos;
       at = control.find("max-age", at + 1)) {
    size_t i = skipBlanks(control, at + 7);
    if (i >= control.size() || control[i] != '=') continue;
    i = skipBlanks(control, i + 1);
    double seconds = 0;
    size_t digits = 0;
    for (; i < control.size() && std::isdigit(static_cast<unsigned char>(control[i])); ++i, ++digits) {
      seconds = std::min(seconds * 10 + (control[i] - '0'), kLongest);
    }
    // A value without digits, such as "max-age=-1", gives no lifetime here and the search goes on.
    if (digits > 0) return seconds;
  }
  return std::nullopt;
}

// Addresses that differ only after '#' share one entry, as the fragment is not part of what a
// server is asked for.
std::string keyOf(const URLRequest& request) {
  return request.url().stringWithoutFragment();
}

}  // namespace

URLCache& URLCache::shared() {
  static URLCache cache;
  return cache;
}

std::optional<URLCache::CachedResponse> URLCache::cachedResponseForRequest(const URLRequest& request) const {
  if (request.httpMethod() != "GET") return std::nullopt;
  auto it = entries_.find(keyOf(request));
  if (it == entries_.end()) return std::nullopt;
  switch (request.cachePolicy()) {
    case URLRequest::CachePolicy::reloadIgnoringLocalCacheData:
      return std::nullopt;
    case URLRequest::CachePolicy::returnCacheDataElseLoad:
    case URLRequest::CachePolicy::returnCacheDataDontLoad:
      return it->second;
    case URLRequest::CachePolicy::useProtocolCachePolicy:
      // Strictly later than now, so an entry stored with max-age=0 is stale at once.
      if (it->second.expiresAt > base::Clock::current().now()) return it->second;
      return std::nullopt;
  }
  return std::nullopt;
}

void URLCache::storeResponseForRequest(int status, const std::map<std::string, std::string>& headers,
                                       const std::string& body, const URLRequest& request) {
  if (request.httpMethod() != "GET" || status != 200) return;
  std::string control;
  if (auto it = headers.find("cache-control"); it != headers.end()) control = lowercase(it->second);
  if (control.find("no-store") != std::string::npos) return;
  const double now = base::Clock::current().now();
  // Starts out already expired; a usable max-age then moves the expiry forward. Stored at 1000
  // with max-age=60, it is fresh until 1060. With no-cache the lifetime is ignored, though the
  // entry is kept.
  CachedResponse entry{status, headers, body, now};
  if (control.find("no-cache") == std::string::npos) {
    if (auto seconds = maxAgeOf(control)) entry.expiresAt = now + *seconds;
  }
  entries_[keyOf(request)] = std::move(entry);
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
  entries_.erase(keyOf(request));
}

void URLCache::removeAllCachedResponses() {
  entries_.clear();
  // The check is needed because calling an empty std::function throws.
  if (engineClearer_) engineClearer_();
}

}  // namespace ui
