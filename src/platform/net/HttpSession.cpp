#include "platform/net/HttpSession.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <set>

#include "platform/net/HttpSessionInternal.h"

namespace net {
namespace {

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// "text/plain; charset=utf-8" -> "text/plain".
std::string mediaType(const std::string& contentType) {
  return lowercase(trim(std::string_view(contentType).substr(0, contentType.find(';'))));
}

int urlErrorCode(CURLcode code, bool bodyTooLarge) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kUnsupportedUrl;
    case CURLE_URL_MALFORMAT:
    case CURLE_LOGIN_DENIED:  // a user or password in the address
      return kBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return kTimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
      return kTooManyRedirects;
    case CURLE_SSL_CONNECT_ERROR:
      return kSecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return kServerCertificateUntrusted;
    case CURLE_WEIRD_SERVER_REPLY:
      return kBadServerResponse;
    case CURLE_WRITE_ERROR:
      return bodyTooLarge ? kDataLengthExceedsMaximum : kUnknown;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kConnectionLost;
    default:
      return kUnknown;
  }
}

size_t onBody(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<Task::Transfer*>(userData);
  size_t length = size * count;
  if (transfer->response.body.size() + length > kMaxBodyBytes) {
    transfer->bodyTooLarge = true;
    return 0;
  }
  transfer->response.body.append(data, length);
  return length;
}

size_t onHeader(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<Task::Transfer*>(userData);
  size_t length = size * count;
  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    // A new answer begins (after a redirect or an interim 1xx): only the last one's fields count.
    transfer->response.headers.clear();
    return length;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string name = lowercase(trim(line.substr(0, colon)));
  std::string value = trim(line.substr(colon + 1));
  if (name.empty()) return length;
  auto [it, inserted] = transfer->response.headers.try_emplace(name, value);
  if (!inserted) it->second += ", " + value;
  return length;
}

// Every live session, for cancelAllRunning; touched on the main loop's thread only. Never destroyed:
// sessions held by other statics end after this file's statics would.
std::set<HttpSession*>& liveSessions() {
  static auto* sessions = new std::set<HttpSession*>();
  return *sessions;
}

int nextIdentifier() {
  static std::atomic<int> next{1};
  return next++;
}

// Decides what the caller gets for an answer that arrived whole.
std::optional<HttpError> judge(const Task::Transfer& transfer, Json& decoded) {
  const HttpResponse& response = transfer.response;
  const AcceptPolicy& policy = transfer.policy;
  if (response.status < policy.minStatus || response.status > policy.maxStatus) {
    return HttpErrors::unacceptableStatus(response.status);
  }
  if (!policy.contentTypes.empty()) {
    std::string type = mediaType(response.contentType);
    bool listed = std::any_of(policy.contentTypes.begin(), policy.contentTypes.end(),
                              [&](const std::string& accepted) { return lowercase(accepted) == type; });
    // An empty answer without a type has nothing to refuse.
    if (!listed && !(type.empty() && response.body.empty())) {
      return HttpErrors::unacceptableContentType(type);
    }
  }
  if (policy.decodeJson) {
    std::string why;
    auto parsed = base::parseOutsideJson(response.body, &why);
    if (!parsed) return HttpErrors::invalidJson(std::move(why));
    decoded = std::move(*parsed);
  }
  return std::nullopt;
}

}  // namespace

Task::Transfer::~Transfer() {
  if (easy) {
    if (phase == Phase::running && session) curl()->multi_remove_handle(session->multi_, easy);
    curl()->easy_cleanup(easy);
  }
  // A request refused before its transfer began (the library missing among the reasons) has none of them.
  if (mime) curl()->mime_free(mime);
  if (headerList) curl()->slist_free_all(headerList);
}

Task::Task(int identifier, std::string address) : identifier_(identifier), address_(std::move(address)) {}

Task::~Task() = default;

bool Task::isRunning() const {
  return transfer_ && transfer_->phase == Transfer::Phase::running;
}

void Task::cancel() {
  assert(base::RunLoop::main().isCurrentThread());
  if (!isRunning()) return;
  auto self = shared_from_this();
  auto session = transfer_->session;
  session->abandon(self);
  session->failLater(self, HttpErrors::cancelled());
}

std::shared_ptr<HttpSession> HttpSession::create(std::string baseAddress) {
  return std::shared_ptr<HttpSession>(new HttpSession(std::move(baseAddress)));
}

HttpSession::HttpSession(std::string baseAddress) : baseAddress_(std::move(baseAddress)) {
  liveSessions().insert(this);
}

// Made at the first request, not with the session: a session is made early in the start, while the
// network library is still loading, and would wait for it there.
bool HttpSession::hasTransfers() {
  if (multi_) return true;
  // Without the library the session stays empty and fails every request.
  if (!curl()) return false;
  multi_ = curl()->multi_init();
  curl()->multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpSession::socketCallback);
  curl()->multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl()->multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpSession::timerCallback);
  curl()->multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  // curl's own deadlines (resolver polling, connection phases) are in real time, so they wake the loop
  // through a timerfd rather than a run-loop timer, which follows the test clock.
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  assert(timerFd_ >= 0);
  return true;
}

void HttpSession::cancelAllRunning() {
  assert(base::RunLoop::main().isCurrentThread());
  std::vector<std::shared_ptr<Task>> tasks;
  for (HttpSession* session : liveSessions()) {
    for (const auto& [easy, task] : session->running_) tasks.push_back(task);
  }
  for (const auto& task : tasks) task->cancel();
}

HttpSession::~HttpSession() {
  // Running requests hold their session, so none is left here.
  assert(running_.empty());
  liveSessions().erase(this);
  if (multi_) curl()->multi_cleanup(multi_);
  sockets_.clear();
  timerWatch_.cancel();
  if (timerFd_ >= 0) close(timerFd_);
}

std::optional<std::string> HttpSession::resolve(const std::string& address) const {
  if (!curl()) return std::nullopt;
  CURLU* url = curl()->url();
  std::optional<std::string> resolved;
  bool baseOk =
      baseAddress_.empty() || curl()->url_set(url, CURLUPART_URL, baseAddress_.c_str(), 0) == CURLUE_OK;
  if (baseOk && curl()->url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* full = nullptr;
    if (curl()->url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl()->url_get(url, CURLUPART_URL, &full, 0) == CURLUE_OK) {
      std::string s = lowercase(scheme);
      if (s == "http" || s == "https") resolved = full;
    }
    curl()->free(scheme);
    curl()->free(full);
  }
  curl()->url_cleanup(url);
  return resolved;
}

bool HttpSession::hasUserInfo(const std::string& absoluteAddress) {
  // What cannot be read is refused as if it carried them.
  if (!curl()) return true;
  CURLU* url = curl()->url();
  bool found = false;
  if (curl()->url_set(url, CURLUPART_URL, absoluteAddress.c_str(), 0) == CURLUE_OK) {
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
      char* value = nullptr;
      if (curl()->url_get(url, part, &value, 0) == CURLUE_OK) found = true;
      curl()->free(value);
    }
  }
  curl()->url_cleanup(url);
  return found;
}

std::shared_ptr<Task> HttpSession::get(const std::string& address, AcceptPolicy policy,
                                       SuccessHandler success, FailureHandler failure) {
  HttpRequest request;
  request.address = address;
  return start(std::move(request), std::nullopt, std::move(policy), std::move(success), std::move(failure));
}

std::shared_ptr<Task> HttpSession::postMultipart(const std::string& address, std::vector<FormField> fields,
                                                 FilePart file, AcceptPolicy policy, SuccessHandler success,
                                                 FailureHandler failure) {
  HttpRequest request;
  request.method = "POST";
  request.address = address;
  return start(std::move(request), Multipart{std::move(fields), std::move(file)}, std::move(policy),
               std::move(success), std::move(failure));
}

std::shared_ptr<Task> HttpSession::request(HttpRequest request, AcceptPolicy policy, SuccessHandler success,
                                           FailureHandler failure) {
  return start(std::move(request), std::nullopt, std::move(policy), std::move(success), std::move(failure));
}

std::shared_ptr<Task> HttpSession::start(HttpRequest request, std::optional<Multipart> multipart,
                                         AcceptPolicy policy, SuccessHandler success,
                                         FailureHandler failure) {
  assert(base::RunLoop::main().isCurrentThread());
  std::optional<std::string> address = resolve(request.address);
  auto task = std::shared_ptr<Task>(new Task(nextIdentifier(), address.value_or(request.address)));
  task->transfer_ = std::make_unique<Task::Transfer>();
  Task::Transfer& t = *task->transfer_;
  t.session = shared_from_this();
  t.policy = std::move(policy);
  t.success = std::move(success);
  t.failure = std::move(failure);
  t.activity = base::RunLoop::main().beginActivity();
  if (!hasTransfers()) {
    failLater(task, HttpErrors::transport(kCannotConnect, "the network library cannot be loaded"));
    return task;
  }
  if (!address) {
    failLater(task, HttpErrors::transport(kUnsupportedUrl, "not an http or https address"));
    return task;
  }

  CURL* easy = curl()->easy_init();
  t.easy = easy;
  curl()->easy_setopt(easy, CURLOPT_URL, address->c_str());
  curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
  curl()->easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
  curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // What the phone platform offers; brotli costs a loopback server more than it saves.
  curl()->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  if (cookies_) {
    curl()->easy_setopt(easy, CURLOPT_SHARE, cookies_->handle());
    curl()->easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  }
  curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  // A user or password in an address, given or met in a redirect, would go as credentials to whatever
  // host it names: such a request is never sent.
  curl()->easy_setopt(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
  // Certificates are always checked; there is deliberately no way to turn this off.
  curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

  if (multipart) {
    t.mime = curl()->mime_init(easy);
    for (const FormField& field : multipart->fields) {
      curl_mimepart* part = curl()->mime_addpart(t.mime);
      curl()->mime_name(part, field.name.c_str());
      curl()->mime_data(part, field.value.data(), field.value.size());
    }
    curl_mimepart* part = curl()->mime_addpart(t.mime);
    curl()->mime_name(part, multipart->file.name.c_str());
    curl()->mime_data(part, multipart->file.data.data(), multipart->file.data.size());
    curl()->mime_filename(part, multipart->file.fileName.c_str());
    curl()->mime_type(part, multipart->file.contentType.empty() ? "application/octet-stream"
                                                                : multipart->file.contentType.c_str());
    curl()->easy_setopt(easy, CURLOPT_MIMEPOST, t.mime);
  } else if (request.method == "GET") {
    curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST") curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !request.body.empty()) {
      curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl()->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
  }

  // Waiting for "100 Continue" before a body costs a real second with servers that never send it.
  t.headerList = curl()->slist_append(t.headerList, "Expect:");
  for (const auto& [name, value] : request.headers) {
    // A line break would let a value smuggle in fields of its own.
    if ((name + value).find_first_of("\r\n") != std::string::npos || name.empty()) continue;
    // "Name;" is how curl sends a field with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t.headerList = curl()->slist_append(t.headerList, line.c_str());
  }
  curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);

  double seconds = request.timeout.value_or(timeout_);
  t.timeout = base::RunLoop::main().schedule(seconds, false, [weak = std::weak_ptr<Task>(task)] {
    auto task = weak.lock();
    if (!task || !task->isRunning()) return;
    auto session = task->transfer_->session;
    session->abandon(task);
    HttpError error = HttpErrors::timedOut();
    deliver(task, &error, Json());
  });

  // A loop reset between tests drops every watch; an idle session registers its timer again.
  if (running_.empty()) watchTimer();
  running_[easy] = task;
  CURLMcode added = curl()->multi_add_handle(multi_, easy);
  if (added != CURLM_OK) {
    abandon(task);
    failLater(task, HttpErrors::transport(kUnknown, curl()->multi_strerror(added)));
  }
  return task;
}

void HttpSession::abandon(const std::shared_ptr<Task>& task) {
  Task::Transfer& t = *task->transfer_;
  assert(t.phase == Task::Transfer::Phase::running);
  t.phase = Task::Transfer::Phase::delivering;
  t.timeout.invalidate();
  if (t.easy) {
    curl()->multi_remove_handle(multi_, t.easy);
    running_.erase(t.easy);
  }
}

void HttpSession::failLater(const std::shared_ptr<Task>& task, HttpError error) {
  task->transfer_->phase = Task::Transfer::Phase::delivering;
  base::RunLoop::main().post([task, error = std::move(error)] { deliver(task, &error, Json()); });
}

void HttpSession::deliver(const std::shared_ptr<Task>& task, const HttpError* error, const Json& decoded) {
  // The transfer (with its session reference and activity) goes away only after the handler ran.
  std::unique_ptr<Task::Transfer> transfer = std::move(task->transfer_);
  if (!transfer) return;
  const HttpResponse* response = transfer->response.status > 0 ? &transfer->response : nullptr;
  if (error) {
    if (error->isCancelled() || error->isTimedOut()) response = nullptr;
    if (transfer->failure) transfer->failure(*error, response);
  } else if (transfer->success) {
    transfer->success(transfer->response, decoded);
  }
}

void HttpSession::collectFinished() {
  struct Outcome {
    std::shared_ptr<Task> task;
    std::optional<HttpError> error;
    Json decoded;
  };
  std::vector<Outcome> outcomes;
  int left = 0;
  while (CURLMsg* message = curl()->multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = running_.find(message->easy_handle);
    if (it == running_.end()) continue;
    std::shared_ptr<Task> task = it->second;
    Task::Transfer& t = *task->transfer_;
    long status = 0;
    curl()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    char* contentType = nullptr;
    curl()->easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) t.response.contentType = contentType;
    char* url = nullptr;
    curl()->easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url);
    if (url) t.response.url = url;

    Outcome outcome{task, std::nullopt, Json()};
    CURLcode code = message->data.result;
    if (code != CURLE_OK) {
      std::string detail = t.errorText[0] ? t.errorText : curl()->easy_strerror(code);
      outcome.error = HttpErrors::transport(urlErrorCode(code, t.bodyTooLarge), std::move(detail));
      // A refused connection and one with no route are the same failure to curl; the system tells them.
      long systemError = 0;
      if (curl()->easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &systemError) == CURLE_OK)
        outcome.error->systemError = static_cast<int>(systemError);
    } else {
      outcome.error = judge(t, outcome.decoded);
    }
    outcomes.push_back(std::move(outcome));
  }
  // Every outcome is settled before any handler runs, so a handler that cancels another finished
  // request cannot turn its answer into a cancellation.
  for (Outcome& outcome : outcomes) abandon(outcome.task);
  for (Outcome& outcome : outcomes) {
    deliver(outcome.task, outcome.error ? &*outcome.error : nullptr, outcome.decoded);
  }
}

void HttpSession::watchTimer() {
  timerWatch_ =
      base::RunLoop::main().watchFd(timerFd_, base::RunLoop::kRead, [weak = weak_from_this()](short) {
        if (auto self = weak.lock()) self->onTimerReady();
      });
}

namespace {

long long monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

void HttpSession::armTimer(long milliseconds) {
  // curl asks for a new time-out several times a request; setting the timer file each time costs a
  // system call, so it is set only when it would otherwise fire later than asked. Firing early is
  // harmless: the time-out is then set again for when it is due.
  if (milliseconds < 0) {
    timeoutDue_ = -1;
    return;
  }
  timeoutDue_ = monotonicNow() + static_cast<long long>(milliseconds) * 1'000'000LL;
  if (milliseconds == 0) {
    // "As soon as possible": the next turn of the loop, with no timer at all.
    base::RunLoop::main().post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->handleTimeoutIfDue();
    });
    return;
  }
  if (timerFdDue_ >= 0 && timerFdDue_ <= timeoutDue_) return;
  itimerspec due{};
  due.it_value.tv_sec = static_cast<time_t>(timeoutDue_ / 1'000'000'000LL);
  due.it_value.tv_nsec = static_cast<long>(timeoutDue_ % 1'000'000'000LL);
  timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &due, nullptr);
  timerFdDue_ = timeoutDue_;
}

void HttpSession::onTimerReady() {
  uint64_t expirations = 0;
  [[maybe_unused]] ssize_t n = read(timerFd_, &expirations, sizeof expirations);
  timerFdDue_ = -1;
  handleTimeoutIfDue();
}

void HttpSession::handleTimeoutIfDue() {
  auto protector = shared_from_this();
  if (timeoutDue_ < 0) return;
  if (timeoutDue_ > monotonicNow()) {
    // The timer file fired for an earlier time-out that curl has since moved.
    armTimer(static_cast<long>((timeoutDue_ - monotonicNow() + 999'999) / 1'000'000));
    return;
  }
  timeoutDue_ = -1;
  int running = 0;
  curl()->multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  collectFinished();
}

void HttpSession::sendStartedRequests() {
  assert(base::RunLoop::main().isCurrentThread());
  std::vector<std::shared_ptr<HttpSession>> sessions;
  for (HttpSession* session : liveSessions()) {
    if (session->multi_ && !session->running_.empty()) sessions.push_back(session->shared_from_this());
  }
  for (const auto& session : sessions) session->sendWithoutWaiting();
}

void HttpSession::sendWithoutWaiting() {
  // A request on loopback is written in three steps (the connection begun, its end seen, the request
  // sent); a step that needs the other side to act ends it, and a few more rounds bound a busy one.
  constexpr int kRounds = 6;
  int running = 0;
  for (int round = 0; round < kRounds; ++round) {
    bool stepped = false;
    if (timeoutDue_ >= 0 && timeoutDue_ <= monotonicNow()) {
      timeoutDue_ = -1;
      curl()->multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
      stepped = true;
    }
    std::vector<pollfd> ready;
    for (const auto& [fd, socket] : sockets_) {
      const short events = static_cast<short>(((socket.events & base::RunLoop::kRead) ? POLLIN : 0) |
                                              ((socket.events & base::RunLoop::kWrite) ? POLLOUT : 0));
      ready.push_back({fd, events, 0});
    }
    if (!ready.empty() && ::poll(ready.data(), ready.size(), 0) > 0) {
      for (const pollfd& p : ready) {
        // An earlier step may have closed it.
        if (p.revents == 0 || !sockets_.contains(p.fd)) continue;
        const int mask = ((p.revents & POLLIN) ? CURL_CSELECT_IN : 0) |
                         ((p.revents & POLLOUT) ? CURL_CSELECT_OUT : 0) |
                         ((p.revents & (POLLERR | POLLHUP)) ? CURL_CSELECT_ERR : 0);
        curl()->multi_socket_action(multi_, p.fd, mask, &running);
        stepped = true;
      }
    }
    if (!stepped) break;
  }
  // Whatever ended meanwhile (an answer, a refusal) is told on the loop, where every outcome is told.
  base::RunLoop::main().post([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->collectFinished();
  });
}

void HttpSession::onSocketReady(int fd, short ready) {
  auto protector = shared_from_this();
  int mask = ((ready & base::RunLoop::kRead) ? CURL_CSELECT_IN : 0) |
             ((ready & base::RunLoop::kWrite) ? CURL_CSELECT_OUT : 0);
  int running = 0;
  curl()->multi_socket_action(multi_, fd, mask, &running);
  collectFinished();
}

int HttpSession::socketCallback(void*, int fd, int what, void* session, void*) {
  auto* self = static_cast<HttpSession*>(session);
  if (what == CURL_POLL_REMOVE) {
    self->sockets_.erase(fd);
    return 0;
  }
  short events = ((what & CURL_POLL_IN) ? base::RunLoop::kRead : 0) |
                 ((what & CURL_POLL_OUT) ? base::RunLoop::kWrite : 0);
  self->sockets_[fd] = {base::RunLoop::main().watchFd(fd, events,
                                                      [weak = self->weak_from_this(), fd](short ready) {
                                                        if (auto s = weak.lock()) s->onSocketReady(fd, ready);
                                                      }),
                        events};
  return 0;
}

int HttpSession::timerCallback(void*, long milliseconds, void* session) {
  static_cast<HttpSession*>(session)->armTimer(milliseconds);
  return 0;
}

}  // namespace net
