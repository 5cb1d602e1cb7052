#include "platform/net/CookieJar.h"

#include "platform/net/CurlLibrary.h"

namespace net {

namespace {

// A handle that reads or changes the jar's cookies without a transfer.
struct JarHandle {
  explicit JarHandle(void* share) : easy(share ? curl()->easy_init() : nullptr) {
    if (!easy) return;
    curl()->easy_setopt(easy, CURLOPT_SHARE, share);
    // Turns the cookie engine on without reading a file.
    curl()->easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  }
  ~JarHandle() {
    if (easy) curl()->easy_cleanup(easy);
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
  return std::shared_ptr<CookieJar>(new CookieJar());
}

const std::shared_ptr<CookieJar>& CookieJar::webPages() {
  // Never destroyed: transfers still held at exit may name it.
  static const auto* jar = new std::shared_ptr<CookieJar>(create());
  return *jar;
}

CookieJar::CookieJar() {
  // Without the library the jar stays empty.
  if (!curl()) return;
  CURLSH* share = curl()->share_init();
  curl()->share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl()->share_setopt(share, CURLSHOPT_LOCKFUNC, &lockJar);
  curl()->share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlockJar);
  curl()->share_setopt(share, CURLSHOPT_USERDATA, &mutex_);
  share_ = share;
}

CookieJar::~CookieJar() {
  if (share_) curl()->share_cleanup(static_cast<CURLSH*>(share_));
}

void CookieJar::clear() {
  JarHandle handle(share_);
  if (handle.easy) curl()->easy_setopt(handle.easy, CURLOPT_COOKIELIST, "ALL");
}

std::vector<std::string> CookieJar::cookies() const {
  std::vector<std::string> lines;
  JarHandle handle(share_);
  curl_slist* list = nullptr;
  if (!handle.easy || curl()->easy_getinfo(handle.easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
  for (const curl_slist* line = list; line; line = line->next) lines.emplace_back(line->data);
  curl()->slist_free_all(list);
  return lines;
}

}  // namespace net
