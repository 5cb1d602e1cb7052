#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// Cookies kept in memory between the requests of the sessions that share the jar, as a browser keeps
// them: what an answer sets goes with the later requests it matches. The headless web view's pages
// share one jar, as the phone's web views share the platform's cookie storage; the API client keeps
// none.
class CookieJar {
 public:
  static std::shared_ptr<CookieJar> create();
  // The jar of the headless web view's pages.
  static const std::shared_ptr<CookieJar>& webPages();

  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Forgets every cookie.
  void clear();
  // The cookies kept, one line each in the Netscape cookie file's format.
  std::vector<std::string> cookies() const;

  // The libcurl share object that holds the cookies (CURLSH*), for the sessions that use the jar.
  void* handle() const { return share_; }

 private:
  CookieJar();

  void* share_ = nullptr;
  // Held while libcurl reads or changes the shared data; it may take one kind of data while holding
  // another.
  std::recursive_mutex mutex_;
};

}  // namespace net
