#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpError.h"

namespace net {

struct HttpResponse {
  int status = 0;
  // As sent, parameters included ("text/plain; charset=utf-8"); empty when the answer named none.
  std::string contentType;
  std::string body;
  // Names in lower case; repeated fields joined with ", ". Only the last answer's fields when
  // redirects were followed.
  std::map<std::string, std::string> headers;
  // The address that answered (after followed redirects).
  std::string url;
};

// What makes an answer a success. Anything else ends in the failure path with the answer attached.
struct AcceptPolicy {
  int minStatus = 200;
  int maxStatus = 299;
  // Media types without parameters, compared without case; empty accepts any.
  std::vector<std::string> contentTypes;
  // The body must be JSON; an empty body is not.
  bool decodeJson = false;

  // Every answer is a success: for callers that judge the status themselves (the web view).
  static AcceptPolicy any() { return AcceptPolicy{0, 999, {}, false}; }
  static AcceptPolicy json(std::vector<std::string> contentTypes) {
    return AcceptPolicy{200, 299, std::move(contentTypes), true};
  }
};

struct HttpRequest {
  std::string method = "GET";
  // Relative to the session's base address, or absolute (http and https only).
  std::string address;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When false a 3xx answer is returned as it is, Location included, so the caller can judge each hop.
  bool followRedirects = true;
  // Seconds; the session's time-out when absent.
  std::optional<double> timeout;
};

struct FormField {
  std::string name;
  std::string value;
};

struct FilePart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string data;  // raw bytes
};

// `decoded` is the parsed body when the policy decodes JSON, null otherwise.
using SuccessHandler = std::function<void(const HttpResponse& response, const Json& decoded)>;
// `response` is set when an answer arrived (refused status, content type or body), null otherwise.
using FailureHandler = std::function<void(const HttpError& error, const HttpResponse* response)>;

class HttpSession;

// One request in flight. Exactly one of its handlers runs, once, on the main loop, never inside the
// call that started or cancelled it.
class Task : public std::enable_shared_from_this<Task> {
 public:
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Ends a running request in the failure path with kCancelled, delivered later on the main loop.
  // Does nothing once the outcome is decided.
  void cancel();
  bool isRunning() const;
  int identifier() const { return identifier_; }
  // The resolved address, or the address as given when it could not be resolved.
  const std::string& address() const { return address_; }

  // Defined where the session is implemented; opaque to callers.
  struct Transfer;

 private:
  friend class HttpSession;
  Task(int identifier, std::string address);

  int identifier_;
  std::string address_;
  // Present from start until a handler has run.
  std::unique_ptr<Transfer> transfer_;
};

// Drives libcurl's multi interface from the main run loop: no thread and no blocking per request.
// Used from the main loop's thread only. Connections are kept and reused within a session; a running
// request keeps its session alive. The request time-out runs on base::Clock, so a test moves it with
// RunLoop::advance, while curl's own deadlines stay in real time.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  static constexpr double kDefaultTimeout = 30.0;

  // `baseAddress`: scheme, host and optional port (and path) that relative addresses resolve against.
  static std::shared_ptr<HttpSession> create(std::string baseAddress = {});
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  const std::string& baseAddress() const { return baseAddress_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  double timeout() const { return timeout_; }
  // Cookies the answers set go with the later requests they match; without a jar none are kept.
  void setCookieJar(std::shared_ptr<CookieJar> jar) { cookies_ = std::move(jar); }

  std::shared_ptr<Task> get(const std::string& address, AcceptPolicy policy, SuccessHandler success,
                            FailureHandler failure);
  // Fields in the given order, then the file part.
  std::shared_ptr<Task> postMultipart(const std::string& address, std::vector<FormField> fields,
                                      FilePart file, AcceptPolicy policy, SuccessHandler success,
                                      FailureHandler failure);
  std::shared_ptr<Task> request(HttpRequest request, AcceptPolicy policy, SuccessHandler success,
                                FailureHandler failure);

  // The absolute address a request would go to; nothing when it is not http or https or cannot be
  // resolved.
  std::optional<std::string> resolve(const std::string& address) const;
  // Whether an absolute address names a user or a password ("http://user:pass@host/"), which a request
  // would send as credentials.
  static bool hasUserInfo(const std::string& absoluteAddress);

  size_t runningCount() const { return running_.size(); }

  // Cancels every running request of every session: a program that ends does not wait for answers
  // (or their time-outs). The failure handlers run later on the main loop, as for any cancellation.
  static void cancelAllRunning();

  // Takes every step of the running requests that needs no waiting (the connection made, the request
  // written) here, without the loop: a program about to block for a while (a toolkit starting) has its
  // answers on their way meanwhile. Outcomes, a refused connection's too, are still told on the loop.
  static void sendStartedRequests();

 private:
  friend class Task;
  struct Multipart;
  explicit HttpSession(std::string baseAddress);

  std::shared_ptr<Task> start(HttpRequest request, std::optional<Multipart> multipart, AcceptPolicy policy,
                              SuccessHandler success, FailureHandler failure);
  // Whether the session can run transfers: its multi handle, made here at the first request.
  bool hasTransfers();
  void failLater(const std::shared_ptr<Task>& task, HttpError error);
  void watchTimer();
  void armTimer(long milliseconds);
  void onSocketReady(int fd, short ready);
  void onTimerReady();
  void handleTimeoutIfDue();
  void sendWithoutWaiting();
  void collectFinished();
  void abandon(const std::shared_ptr<Task>& task);
  static void deliver(const std::shared_ptr<Task>& task, const HttpError* error, const Json& decoded);

  static int socketCallback(void* easy, int fd, int what, void* session, void* socketData);
  static int timerCallback(void* multi, long milliseconds, void* session);

  std::string baseAddress_;
  double timeout_ = kDefaultTimeout;
  std::shared_ptr<CookieJar> cookies_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  int timerFd_ = -1;
  // When curl wants its time-out handled and when the timer file will next fire (monotonic nanoseconds;
  // -1 when none), so that the timer file is set only when it would fire too late.
  long long timeoutDue_ = -1;
  long long timerFdDue_ = -1;
  base::FdWatch timerWatch_;
  struct WatchedSocket {
    base::FdWatch watch;
    short events = 0;  // base::RunLoop::kRead, kWrite
  };
  std::map<int, WatchedSocket> sockets_;
  std::map<void*, std::shared_ptr<Task>> running_;  // by CURL*
};

}  // namespace net
