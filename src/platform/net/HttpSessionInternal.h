#pragma once

#include "platform/net/CurlLibrary.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"

namespace net {

struct HttpSession::Multipart {
  std::vector<FormField> fields;
  FilePart file;
};

// Everything a request needs while it runs; released right after its handler has run.
struct Task::Transfer {
  enum class Phase {
    running,     // in the multi handle
    delivering,  // outcome decided, handler not yet run
  };

  ~Transfer();

  Phase phase = Phase::running;
  // Strong on purpose: a request in flight keeps its session, and so its connections, alive.
  std::shared_ptr<HttpSession> session;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  AcceptPolicy policy;
  SuccessHandler success;
  FailureHandler failure;

  HttpResponse response;
  bool bodyTooLarge = false;

  base::Timer timeout;
  base::Activity activity;
};

// Larger bodies end the request: no answer of this system comes near it.
inline constexpr size_t kMaxBodyBytes = 64u * 1024u * 1024u;

}  // namespace net
