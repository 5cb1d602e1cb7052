#include "platform/net/CookieJar.h"

#include <curl/curl.h>

namespace net {

namespace {

// A handle that reads or changes the jar's cookies without a transfer.
struct JarHandle {
  explicit JarHandle(void* share) : easy(curl_easy_init()) {
    if (!easy) return;
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    // Turns the cookie engine on without reading a file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  }
  ~JarHandle() {
    if (easy) curl_easy_cleanup(easy);
  }
  JarHandle(const JarHandle&) = delete;
  JarHandle& operator=(const JarHandle&) = delete;
  CURL* easy;
};

void lockJar(CURL*, curl_lock_data, curl_lock_access, void* mutex) {
  static_cast<std::recursive_mutex*>(mutex)->lock();
}

void unlockJar(CURL*, curl_lock_data, void* mutex) {
  static_cast<std::recursive_mutex*>(mutex)->unlock();
}

}  // namespace

std::shared_ptr<CookieJar> CookieJar::create() {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return std::shared_ptr<CookieJar>(new CookieJar());
}

const std::shared_ptr<CookieJar>& CookieJar::webPages() {
  // Never destroyed: transfers still held at exit may name it.
  static const auto* jar = new std::shared_ptr<CookieJar>(create());
  return *jar;
}

CookieJar::CookieJar() {
  CURLSH* share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lockJar);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlockJar);
  curl_share_setopt(share, CURLSHOPT_USERDATA, &mutex_);
  share_ = share;
}

CookieJar::~CookieJar() {
  curl_share_cleanup(static_cast<CURLSH*>(share_));
}

void CookieJar::clear() {
  JarHandle handle(share_);
  if (handle.easy) curl_easy_setopt(handle.easy, CURLOPT_COOKIELIST, "ALL");
}

std::vector<std::string> CookieJar::cookies() const {
  std::vector<std::string> lines;
  JarHandle handle(share_);
  curl_slist* list = nullptr;
  if (!handle.easy || curl_easy_getinfo(handle.easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
  for (const curl_slist* line = list; line; line = line->next) lines.emplace_back(line->data);
  curl_slist_free_all(list);
  return lines;
}

}  // namespace net
