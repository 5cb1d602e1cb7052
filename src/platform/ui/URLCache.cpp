/*
 * Keeps responses to GET requests by URL and decides from a request's policy whether a stored one
 * may answer it. Storing turns the cache-control header into an expiry time, and a lookup under
 * the protocol policy compares that with the clock. Stale entries stay until replaced or removed,
 * because the policies that accept old data can still return them.
 */
#include "platform/ui/URLCache.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/base/Clock.h"

namespace ui {
namespace {

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string keyOf(const URLRequest& request) {
  // Addresses that differ only after the "#" share one entry.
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
      // An entry that expires exactly now is already stale.
      if (it->second.expiresAt > base::Clock::current().now()) return it->second;
      return std::nullopt;
  }
  return std::nullopt;
}

void URLCache::storeResponseForRequest(int status, const std::map<std::string, std::string>& headers,
                                       const std::string& body, const URLRequest& request) {
  if (request.httpMethod() != "GET" || status != 200) return;
  std::string control;
  // The name is looked up in lower case, so callers must pass header names that way.
  if (auto it = headers.find("cache-control"); it != headers.end()) control = lowercase(it->second);
  if (control.find("no-store") != std::string::npos) return;
  const double now = base::Clock::current().now();
  CachedResponse entry{status, headers, body, now};
  static const std::regex kMaxAge(R"(max-age\s*=\s*([0-9]+))");
  std::smatch m;
  // At time 1000, "max-age=60" gives an expiry of 1060. With no-cache or no max-age the response
  // is still stored, for the policies that do not check freshness.
  if (control.find("no-cache") == std::string::npos && std::regex_search(control, m, kMaxAge)) {
    entry.expiresAt = now + std::stod(m[1].str());
  }
  entries_[keyOf(request)] = std::move(entry);
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
  entries_.erase(keyOf(request));
}

void URLCache::removeAllCachedResponses() {
  entries_.clear();
}

}  // namespace ui
