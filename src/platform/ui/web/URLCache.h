#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/web/URLRequest.h"

namespace ui {

// The shared cache of page answers that the web view reads and fills. A request's cache policy decides
// whether an entry may answer it; screens that must never show a stale page empty the cache and bypass
// it.
class URLCache {
 public:
  struct CachedResponse {
    int status = 0;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    // When the answer stops being fresh, on base::Clock; an answer that named no lifetime is stale at
    // once and only serves policies that accept any cached data.
    double expiresAt = 0;
  };

  static URLCache& shared();

  // The entry that may answer `request` under its cache policy.
  std::optional<CachedResponse> cachedResponseForRequest(const URLRequest& request) const;
  // Keeps a successful GET answer unless it forbids storing ("Cache-Control: no-store").
  void storeResponseForRequest(int status, const std::map<std::string, std::string>& headers,
                               const std::string& body, const URLRequest& request);
  void removeCachedResponseForRequest(const URLRequest& request);
  // Empties this cache and the real web engine's, which keeps pages of its own.
  void removeAllCachedResponses();
  size_t count() const { return entries_.size(); }
  // The real web engine's own emptying, run with removeAllCachedResponses; empty for none.
  void setEngineCacheClearer(std::function<void()> clear) { engineClearer_ = std::move(clear); }

 private:
  std::map<std::string, CachedResponse> entries_;  // by address without fragment
  std::function<void()> engineClearer_;
};

}  // namespace ui
