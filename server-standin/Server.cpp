#include "server-standin/Server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "server-standin/FixtureStore.h"
#include "server-standin/LoanApplicationCheck.h"
#include "server-standin/MessageBoxes.h"
#include "server-standin/PartnerPages.h"
#include "server-standin/Signing.h"

namespace standin {
namespace {

// Answers up to 1 KB go out as they are, as common servers send them: compressing a small answer costs
// more than it saves. The library compresses every body it is given whole, but not one handed over by a
// provider of known length, which is how the small ones are sent.
constexpr std::size_t kCompressAbove = 1024;

void setBody(httplib::Response& res, std::string body, const std::string& contentType) {
  if (body.empty() || body.size() > kCompressAbove) {
    res.set_content(std::move(body), contentType);
    return;
  }
  auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(shared->size(), contentType,
                           [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(shared->data() + offset, length);
                           });
}

constexpr const char* kJsonText = "text/plain; charset=utf-8";
constexpr const char* kHtmlText = "text/html; charset=utf-8";
constexpr const char* kTokenScope = "suq-gch-qajqbwl";
constexpr const char* kDatePattern = "yyyyMMddHHmmss";
// Marks a response written by our own handlers, so the error handler leaves it alone; removed before
// the response goes out.
constexpr const char* kHandledMark = "X-Standin-Handled";

double systemNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> data(bytes);
  if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1) {
    thread_local std::mt19937_64 fallback{std::random_device{}()};
    for (auto& b : data) b = static_cast<unsigned char>(fallback());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto b : data) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

bool isCapitals(const std::string& s, std::size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isScreenSize(const std::string& s) {
  const std::size_t star = s.find('*');
  if (star == std::string::npos || star == 0 || star + 1 == s.size()) return false;
  const auto digits = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(std::string_view(s).substr(0, star)) && digits(std::string_view(s).substr(star + 1));
}

bool isUploadFileName(const std::string& s) {
  return s.size() == 18 && s.ends_with(".jpg") &&
         std::all_of(s.begin(), s.begin() + 14, [](char c) { return c >= '0' && c <= '9'; });
}

// Shuts down the connections this server accepted on `localPort`: the one from `peerPort`, or all of
// them when `peerPort` is 0. The HTTP library hands its handlers no socket, so the sockets are found by
// their addresses among the process's descriptors; the library then fails its next write and closes them.
bool shutdownAccepted(int localPort, int peerPort) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) {
      continue;
    }
    sockaddr_in peer{};
    length = sizeof peer;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    if (peerPort != 0 && ntohs(peer.sin_port) != peerPort) continue;
    ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    found = true;
  }
  closedir(dir);
  return found;
}

// The platform's server echoes the request code as a number; a code that is no number comes back as text.
Json withOpt(Json answer, const std::string& opt) {
  if (!answer.is_object() || answer.contains("opt") || opt.empty()) return answer;
  const bool numeric =
      opt.size() <= 9 && std::all_of(opt.begin(), opt.end(), [](char c) { return c >= '0' && c <= '9'; });
  answer["opt"] = numeric ? Json(std::stoi(opt)) : Json(opt);
  return answer;
}

struct Outcome {
  int status = 200;
  std::string contentType = kJsonText;
  Json answer;
  std::string body;
  double delaySeconds = 0;
  bool drop = false;
};

Outcome jsonOutcome(Json answer, int status = 200, const char* contentType = kJsonText) {
  Outcome out;
  out.status = status;
  out.contentType = contentType;
  out.body = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
  out.answer = std::move(answer);
  return out;
}

Outcome malformed(const std::string& reason) {
  return jsonOutcome({{"error", -1}, {"msg", "请求格式错误"}, {"reason", reason}}, 400);
}

// Letters and digits only, and few: a value that goes into a cookie as it is.
bool isCookieValue(const std::string& text) {
  return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c));
  });
}

std::string param(const RecordedRequest& rec, const std::string& key) {
  const auto it = rec.params.find(key);
  return it == rec.params.end() ? std::string() : it->second;
}

// The user id may hold any text; escaped it stays a plain server path.
std::string avatarAddress(const std::string& userId) {
  return std::string(Server::kAvatarPrefix) + percentEncode(userId) + ".jpg";
}

// The text a value stands for when it is that text escaped for an address, once (after the query has
// been decoded); nothing when it is not.
std::optional<std::string> escapedOnce(const std::string& sent) {
  std::optional<std::string> text = base::percentDecode(sent);
  if (!text || base::escapeRFC2396(*text) != sent) return std::nullopt;
  return text;
}

}  // namespace

Server::Options::Options() {
  const base::BuildSettings defaults = base::BuildSettings::standinDefaults();
  signingKey = defaults.signingKey;
  fieldKey = defaults.fieldKey;
  partnerId = defaults.partnerId;
  appKey = defaults.appKey;
  fixturesDir = (base::Bundle::defaultResourceDirectory() / "standin").string();
}

struct Server::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        fixtures(options.fixturesDir),
        tokenLifetime(options.tokenLifetimeSeconds),
        pages(options.fieldKey, options.fixturesDir + "/pages",
              [this](const std::string& opt, const std::map<std::string, std::string>& params) {
                return fixtureAnswer(opt, params);
              }) {}

  Options options;
  httplib::Server http;
  std::thread thread;
  bool started = false;
  std::atomic<bool> running = false;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  std::vector<RecordedRequest> requests;
  std::map<std::string, std::deque<Canned>> canned;
  FixtureStore fixtures;
  MessageBoxes messageBoxes;
  std::map<std::string, double> tokens;        // token to expiry, seconds since 1970 on the server's clock
  std::map<std::string, std::string> avatars;  // the address of an uploaded avatar to its JPEG
  double tokenLifetime;
  PartnerPages pages;  // called with `mutex` held, since it reads `fixtures`

  double now() const { return options.now ? options.now() : systemNow(); }
  // The fixtures' usable answer, if any; with `mutex` held.
  std::optional<Json> fixtureAnswer(const std::string& opt,
                                    const std::map<std::string, std::string>& params) const {
    const FixtureStore::Lookup found = fixtures.answerFor(opt, params);
    return found.error.empty() ? found.answer : std::nullopt;
  }
  base::TimeZone zone() const { return base::TimeZone::fixed(options.zoneOffsetSeconds); }

  void installRoutes();
  void handleApi(const httplib::Request& req, httplib::Response& res);
  void handleUpload(const httplib::Request& req, httplib::Response& res);
  void handleOther(const httplib::Request& req, httplib::Response& res);
  void handlePage(const httplib::Request& req, httplib::Response& res);
  void handleImage(const httplib::Request& req, httplib::Response& res);
  void handleAvatar(const httplib::Request& req, httplib::Response& res);
  void handleCodeImage(const httplib::Request& req, httplib::Response& res);
  void serveImageFile(RecordedRequest rec, const std::string& name, const httplib::Request& req,
                      httplib::Response& res);
  RecordedRequest recordOf(const httplib::Request& req) const;
  void finish(RecordedRequest rec, Outcome out, const httplib::Request& req, httplib::Response& res);

  // The members below run with `mutex` held.
  Outcome answerApi(const std::vector<QueryEntry>& entries, RecordedRequest& rec);
  Outcome usualAnswer(RecordedRequest& rec);
  Outcome tokenAnswer(RecordedRequest& rec);
  Outcome uploadAnswer(RecordedRequest& rec);
  Outcome applyCanned(const Canned& canned, RecordedRequest& rec, bool upload);
  std::string checkTransferTitle(const RecordedRequest& rec) const;
  std::string checkFeedbackText(const RecordedRequest& rec) const;
  std::optional<Canned> takeCanned(const std::string& key);
  bool isTokenValid(const std::string& token) const;
};

void Server::Impl::installRoutes() {
  http.Get(kApiPath, [this](const httplib::Request& req, httplib::Response& res) { handleApi(req, res); });
  http.Post(kUploadPath,
            [this](const httplib::Request& req, httplib::Response& res) { handleUpload(req, res); });
  const auto page = [this](const httplib::Request& req, httplib::Response& res) { handlePage(req, res); };
  http.Get(std::string(kPagePrefix) + ".*", page);
  http.Post(std::string(kPagePrefix) + ".*", page);
  http.Get(kResultPath, page);
  http.Get("/app/bankLimit", page);
  http.Get("/app/withdrawalRulesApp", page);
  http.Get(std::string(kImagePrefix) + "[A-Za-z0-9_-]+\\.png",
           [this](const httplib::Request& req, httplib::Response& res) { handleImage(req, res); });
  http.Get(std::string(kAvatarPrefix) + ".+",
           [this](const httplib::Request& req, httplib::Response& res) { handleAvatar(req, res); });
  http.Get(kCodeImagePath,
           [this](const httplib::Request& req, httplib::Response& res) { handleCodeImage(req, res); });
  const auto other = [this](const httplib::Request& req, httplib::Response& res) { handleOther(req, res); };
  http.Get(".*", other);
  http.Post(".*", other);
  http.Put(".*", other);
  http.Patch(".*", other);
  http.Delete(".*", other);
  http.Options(".*", other);

  // Requests the library refuses before any handler runs (a request line it cannot read, a method it
  // does not route) still get a JSON body and a record.
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        if (res.has_header(kHandledMark)) return httplib::Server::HandlerResponse::Unhandled;
        RecordedRequest rec = recordOf(req);
        // The library learns the peer only after it has read the request line and headers.
        const bool readable = req.remote_port != -1;
        if (!readable) {
          rec.rejection = "request line or headers cannot be read";
        } else if (res.status == 400 || res.status == 404 || res.status == 405) {
          rec.rejection = "no such method: " + req.method;
        } else {
          rec.rejection = "refused by the HTTP layer with status " + std::to_string(res.status);
        }
        Outcome out = malformed(rec.rejection);
        if (res.status == 404 || res.status == 405) res.status = 400;
        out.status = res.status;
        rec.status = out.status;
        rec.answer = out.answer;
        rec.body = out.body;
        setBody(res, out.body, out.contentType);
        base::logWarning("qinglan-server: refused a request: " + rec.rejection);
        {
          std::lock_guard lock(mutex);
          requests.push_back(std::move(rec));
        }
        changed.notify_all();
        return httplib::Server::HandlerResponse::Handled;
      }));
  http.set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& res) { res.headers.erase(kHandledMark); });
  http.set_payload_max_length(16 * 1024 * 1024);
  // One request per connection. An HTTP client resends a request whose reused connection closed before
  // any byte of an answer, so on a kept-alive connection a dropped connection would reach the client as a
  // normal answer to the resent request.
  http.set_keep_alive_max_count(1);
  // Headers and body go out in two writes; without this the body waits for the client's delayed
  // acknowledgement of the headers.
  http.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which would let a second stand-in share a port that is
  // in use instead of failing to start.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

RecordedRequest Server::Impl::recordOf(const httplib::Request& req) const {
  RecordedRequest rec;
  rec.method = req.method;
  const std::size_t mark = req.target.find('?');
  rec.path = req.target.substr(0, mark);
  if (mark != std::string::npos) rec.rawQuery = req.target.substr(mark + 1);
  rec.cookie = req.get_header_value("Cookie");
  rec.time = now();
  return rec;
}

void Server::Impl::handleApi(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  const ParsedQuery parsed = parseQuery(rec.rawQuery);
  Outcome out;
  if (!parsed.ok()) {
    rec.rejection = parsed.error;
    out = malformed(parsed.error);
  } else {
    for (const auto& e : parsed.entries) rec.params[e.key] = e.value;
    if (!rec.params.contains("OPT")) {
      rec.rejection = "no OPT";
      out = malformed(rec.rejection);
    } else {
      rec.opt = rec.params["OPT"];
      std::lock_guard lock(mutex);
      out = answerApi(parsed.entries, rec);
    }
  }
  finish(std::move(rec), std::move(out), req, res);
}

void Server::Impl::handleUpload(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  Outcome out;
  if (!req.is_multipart_form_data()) {
    rec.rejection = "upload is not multipart/form-data";
    out = malformed(rec.rejection);
  } else {
    for (const auto& [name, part] : req.files) {
      if (part.filename.empty()) {
        rec.formFields[name] = part.content;
      } else {
        rec.files.push_back({name, part.filename, part.content_type, part.content});
      }
    }
    std::lock_guard lock(mutex);
    if (auto c = takeCanned(kUploadPath)) {
      out = applyCanned(*c, rec, true);
    } else {
      out = uploadAnswer(rec);
    }
  }
  finish(std::move(rec), std::move(out), req, res);
}

void Server::Impl::handleImage(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  // The route admits only plain names, so the file is always one of the fixtures' own images.
  const std::string name = rec.path.substr(std::string(kImagePrefix).size());
  serveImageFile(std::move(rec), name, req, res);
}

void Server::Impl::handleAvatar(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  Outcome out;
  {
    std::lock_guard lock(mutex);
    const auto found = avatars.find(rec.path);
    if (found != avatars.end()) {
      out.contentType = "image/jpeg";
      out.body = found->second;
    }
  }
  if (out.body.empty()) {
    rec.rejection = "no avatar uploaded at " + rec.path;
    out = malformed(rec.rejection);
    out.status = 404;
  }
  finish(std::move(rec), std::move(out), req, res);
}

void Server::Impl::handleCodeImage(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  const ParsedQuery parsed = parseQuery(rec.rawQuery);
  std::string code;
  if (parsed.ok()) {
    for (const auto& e : parsed.entries) rec.params[e.key] = e.value;
    code = rec.params["uuid"];
  }
  const bool plain = !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
  // Only plain codes name a file, so the file is always one of the fixtures' own pictures.
  serveImageFile(std::move(rec), plain ? "qr-" + code + ".png" : std::string(), req, res);
}

void Server::Impl::serveImageFile(RecordedRequest rec, const std::string& name, const httplib::Request& req,
                                  httplib::Response& res) {
  std::ifstream file;
  if (!name.empty()) file.open(options.fixturesDir + "/images/" + name, std::ios::binary);
  if (!file.is_open()) {
    rec.rejection = "no such image: " + name;
    Outcome out = malformed(rec.rejection);
    out.status = 404;
    finish(std::move(rec), std::move(out), req, res);
    return;
  }
  Outcome out;
  out.contentType = "image/png";
  out.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  finish(std::move(rec), std::move(out), req, res);
}

void Server::Impl::handleOther(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  rec.rejection = "no such path or method: " + req.method + " " + rec.path;
  finish(std::move(rec), malformed(rec.rejection), req, res);
}

void Server::Impl::handlePage(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec = recordOf(req);
  const ParsedQuery parsed = parseQuery(rec.rawQuery);
  for (const auto& e : parsed.entries) rec.params[e.key] = e.value;
  Outcome out;
  out.contentType = kHtmlText;
  const bool posted = req.method == "POST";
  std::string code = param(rec, "result");
  if (code.empty() && !posted && PartnerPages::isMoneyStep(rec.path)) code = options.pagesFinishWith;
  std::string location;
  if (!code.empty() && rec.path != kResultPath) {
    std::string message = param(rec, "msg");
    if (message.empty()) message = code == "000" ? kPageSuccessText : kPageFailureText;
    location = PartnerPages::resultLocation(code, message);
    out.status = 302;
  } else {
    PageVisit visit{req.method, rec.path, rec.params, {}};
    if (posted) {
      const bool isForm =
          req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
      const auto form = isForm ? PartnerPages::readForm(req.body) : std::nullopt;
      visit.formReadable = form.has_value();
      if (form) visit.form = *form;
      rec.formFields = visit.form;
    }
    PageReply reply;
    {
      std::lock_guard lock(mutex);
      reply = pages.visit(visit);
    }
    out.status = reply.status;
    out.body = std::move(reply.body);
    location = std::move(reply.location);
    rec.rejection = std::move(reply.rejection);
  }
  const std::string delay = param(rec, "delay");
  if (!delay.empty()) out.delaySeconds = std::clamp(std::atof(delay.c_str()), 0.0, 60.0);
  const std::string user = param(rec, "id");
  const bool startsSession = location.empty() && out.status == 200 && PartnerPages::isMoneyStep(rec.path) &&
                             isCookieValue(user) &&
                             rec.cookie.find(std::string(kPartnerSessionCookie) + "=") == std::string::npos;
  finish(std::move(rec), std::move(out), req, res);
  if (startsSession)
    res.set_header("Set-Cookie", std::string(kPartnerSessionCookie) + "=" + user + "; Path=/; HttpOnly");
  if (!location.empty()) res.set_header("Location", location);
  // A shown page is cacheable on purpose, so a screen that must bypass the cache is seen doing so; what
  // answers a posted form is never reused.
  res.set_header("Cache-Control", posted ? "no-store" : "max-age=600");
}

void Server::Impl::finish(RecordedRequest rec, Outcome out, const httplib::Request& req,
                          httplib::Response& res) {
  rec.status = out.status;
  rec.answer = out.answer;
  rec.body = out.body;
  rec.dropped = out.drop;
  if (!rec.rejection.empty()) {
    // Keys and reasons only: values may be tokens or enciphered passwords.
    base::logWarning("qinglan-server: refused " + rec.method + " " + rec.path +
                     (rec.opt.empty() ? "" : " OPT " + rec.opt) + ": " + rec.rejection);
  }
  {
    std::unique_lock lock(mutex);
    requests.push_back(std::move(rec));
    changed.notify_all();
    if (out.delaySeconds > 0) {
      // A delay cut short by stop() ends without an answer, as a server going down mid-request would.
      if (changed.wait_for(lock, std::chrono::duration<double>(out.delaySeconds),
                           [this] { return stopping; })) {
        out.drop = true;
      }
    }
  }
  res.set_header(kHandledMark, "1");
  if (out.drop && shutdownAccepted(port, req.remote_port)) return;
  if (out.drop) {
    // The connection was not found: promise a body that never comes, which the client also sees as a
    // broken transfer.
    res.status = 200;
    res.set_content_provider(1, out.contentType,
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  res.status = out.status;
  setBody(res, std::move(out.body), out.contentType);
}

Outcome Server::Impl::answerApi(const std::vector<QueryEntry>& entries, RecordedRequest& rec) {
  const std::string why = checkSignedRequest(entries, options.signingKey);
  rec.signatureValid = why.empty();
  const auto token = rec.params.find("access_token");
  rec.tokenValid = token != rec.params.end() && isTokenValid(token->second);
  if (!rec.signatureValid) {
    rec.rejection = "signature: " + why;
    return jsonOutcome(withOpt({{"error", -1}, {"msg", "签名错误"}}, rec.opt));
  }
  if (rec.opt == "3003" || rec.opt == "9002") {
    const std::string textFault = rec.opt == "3003" ? checkTransferTitle(rec) : checkFeedbackText(rec);
    if (!textFault.empty()) {
      rec.rejection = textFault;
      return jsonOutcome(withOpt({{"error", -1}, {"msg", "参数错误"}}, rec.opt));
    }
  }
  if (rec.opt == "3001") {
    const std::string applicationFault = checkLoanApplication(rec.params);
    if (!applicationFault.empty()) {
      rec.rejection = applicationFault;
      return jsonOutcome(withOpt({{"error", -1}, {"msg", "参数错误"}}, rec.opt));
    }
  }
  const auto c = takeCanned(rec.opt);
  Outcome out = c ? applyCanned(*c, rec, false) : usualAnswer(rec);
  // A change the client never heard of did not happen: the server fails before it applies one.
  if (!out.drop && out.status == 200) messageBoxes.remember(rec.opt, rec.params, out.answer);
  return out;
}

// Feedback is taken as the title of a transfer offer is: escaped for an address, once.
std::string Server::Impl::checkFeedbackText(const RecordedRequest& rec) const {
  const std::string sent = param(rec, "content");
  if (sent.empty()) return "no content";
  if (!escapedOnce(sent)) return "content is not a text escaped once";
  return {};
}

// The platform's server takes the title of a transfer offer escaped for an address, once: after the
// query has been decoded, the value must be that escaping of a text, and of the claim's own title where
// the claim data of the investment names one.
std::string Server::Impl::checkTransferTitle(const RecordedRequest& rec) const {
  const std::string sent = param(rec, "transferTitle");
  if (sent.empty()) return "no transferTitle";
  const std::optional<std::string> title = escapedOnce(sent);
  if (!title) return "transferTitle is not a title escaped once";
  const FixtureStore::Lookup claim = fixtures.answerFor("3002", {{"investId", param(rec, "investId")}});
  if (claim.answer && claim.answer->contains("list")) {
    const std::string expected = base::textOf((*claim.answer)["list"], "debtTitle");
    if (!expected.empty() && expected != *title) return "transferTitle is not the title of the claim";
  }
  return {};
}

Outcome Server::Impl::usualAnswer(RecordedRequest& rec) {
  if (rec.opt == "9000") return tokenAnswer(rec);
  if (!rec.tokenValid) {
    rec.rejection =
        rec.params.contains("access_token") ? "access_token unknown or expired" : "no access_token";
    return jsonOutcome(withOpt({{"error", -999}, {"msg", "access_token无效"}}, rec.opt));
  }
  const FixtureStore::Lookup lookup = fixtures.answerFor(rec.opt, rec.params);
  if (!lookup.found) {
    rec.rejection = "no fixture for this OPT";
    return jsonOutcome(withOpt({{"error", -1}, {"msg", "未知请求"}}, rec.opt));
  }
  if (!lookup.error.empty()) {
    rec.rejection = lookup.error;
    return jsonOutcome(withOpt({{"error", -1}, {"msg", "服务器内部错误"}}, rec.opt), 500);
  }
  if (!lookup.answer) {
    rec.rejection = "no case of the fixture matches";
    return jsonOutcome(withOpt({{"error", -1}, {"msg", "参数错误"}}, rec.opt));
  }
  Json answer = *lookup.answer;
  // The record of a user who uploaded an avatar names it, at login and at every refresh.
  if ((rec.opt == "1001" || rec.opt == "1009") && answer.is_object() && answer.contains("headImg")) {
    const std::string user = rec.opt == "1001" ? base::textOf(answer, "id") : param(rec, "id");
    if (avatars.contains(avatarAddress(user))) answer["headImg"] = avatarAddress(user);
  }
  answer = messageBoxes.answerFor(rec.opt, rec.params, std::move(answer),
                                  [this](const std::string& opt, const MessageBoxes::Params& params) {
                                    return fixtureAnswer(opt, params);
                                  });
  return jsonOutcome(withOpt(std::move(answer), rec.opt));
}

Outcome Server::Impl::tokenAnswer(RecordedRequest& rec) {
  const auto refuse = [&](std::string reason, const char* msg) {
    rec.rejection = std::move(reason);
    return jsonOutcome({{"error", -1}, {"opt", 9000}, {"msg", msg}});
  };
  if (rec.params.contains("access_token"))
    return refuse("token request carries access_token", "请求参数错误");
  if (param(rec, "partner_id") != options.partnerId || param(rec, "app_key") != options.appKey) {
    return refuse("wrong partner_id or app_key", "应用授权失败");
  }
  if (param(rec, "scope") != kTokenScope) return refuse("wrong scope", "请求参数错误");
  if (!isCapitals(param(rec, "device_id"), 16)) return refuse("device_id is not 16 capitals", "请求参数错误");
  if (param(rec, "device_type") != "2") return refuse("device_type is not \"2\"", "请求参数错误");
  if (!isScreenSize(param(rec, "device_screen"))) return refuse("device_screen is not W*H", "请求参数错误");

  // Whole seconds, so that the expiry written in the answer is exactly the one this server enforces.
  const double expiry = std::floor(now()) + std::round(tokenLifetime);
  std::string token = randomHex(16);
  tokens[token] = expiry;
  return jsonOutcome({{"error", 0},
                      {"opt", 9000},
                      {"msg", "成功"},
                      {"access_token", token},
                      {"expire_time", base::formatDate(expiry, kDatePattern, zone())}});
}

Outcome Server::Impl::uploadAnswer(RecordedRequest& rec) {
  const auto file = std::find_if(rec.files.begin(), rec.files.end(),
                                 [](const UploadedFile& f) { return f.name == "imgFile"; });
  const auto field = [&](const std::string& key) {
    const auto it = rec.formFields.find(key);
    return it == rec.formFields.end() ? std::string() : it->second;
  };
  if (field("type") != "1") {
    rec.rejection = "upload without type \"1\"";
  } else if (field("userId").empty()) {
    rec.rejection = "upload without userId";
  } else if (file == rec.files.end() || file->content.empty()) {
    rec.rejection = "upload without imgFile";
  } else if (file->contentType != "image/jpeg") {
    rec.rejection = "imgFile is not image/jpeg";
  } else if (!isUploadFileName(file->fileName)) {
    rec.rejection = "imgFile is not named after a time of 14 digits";
  }
  if (!rec.rejection.empty()) return jsonOutcome({{"error", 1}, {"msg", "上传失败"}}, 200, kHtmlText);
  const std::string address = avatarAddress(field("userId"));
  avatars[address] = file->content;
  return jsonOutcome({{"error", -1}, {"msg", "上传成功"}, {"filename", address}}, 200, kHtmlText);
}

Outcome Server::Impl::applyCanned(const Canned& c, RecordedRequest& rec, bool upload) {
  Outcome out;
  if (c.answer) {
    out = jsonOutcome(*c.answer, 200, upload ? kHtmlText : kJsonText);
    // A canned token answer is honoured like an issued one, for as long as it says.
    if (rec.opt == "9000" && !upload && base::intValue(*c.answer, "error") == 0) {
      const std::string token = base::textOf(*c.answer, "access_token");
      if (!token.empty()) {
        const auto expiry = base::parseDate(base::textOf(*c.answer, "expire_time"), kDatePattern, zone());
        tokens[token] = expiry ? *expiry : std::floor(now()) + std::round(tokenLifetime);
      }
    }
  } else {
    out = upload ? uploadAnswer(rec) : usualAnswer(rec);
  }
  if (c.status) out.status = *c.status;
  if (c.contentType) out.contentType = *c.contentType;
  if (c.rawBody) {
    out.body = *c.rawBody;
    out.answer = Json();
  }
  out.delaySeconds = c.delaySeconds;
  out.drop = c.dropConnection;
  if (out.drop) out.answer = Json();
  return out;
}

std::optional<Canned> Server::Impl::takeCanned(const std::string& key) {
  const auto it = canned.find(key);
  if (it == canned.end() || it->second.empty()) return std::nullopt;
  Canned c = std::move(it->second.front());
  it->second.pop_front();
  return c;
}

bool Server::Impl::isTokenValid(const std::string& token) const {
  const auto it = tokens.find(token);
  return it != tokens.end() && now() <= it->second;
}

Server::Server() : Server(Options()) {}

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->installRoutes();
}

Server::~Server() {
  stop();
}

bool Server::start() {
  Impl& d = *impl_;
  if (d.started) return d.running;
  d.started = true;
  if (d.options.port == 0) {
    d.port = d.http.bind_to_any_port("127.0.0.1");
    if (d.port <= 0) return false;
  } else {
    if (!d.http.bind_to_port("127.0.0.1", d.options.port)) return false;
    d.port = d.options.port;
  }
  d.thread = std::thread([&d] { d.http.listen_after_bind(); });
  // stop() only reaches a server that is already in its accept loop, so wait until it is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!d.http.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  d.running = d.http.is_running();
  if (!d.running) {
    d.http.stop();
    if (d.thread.joinable()) d.thread.join();
  }
  return d.running;
}

void Server::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  {
    std::lock_guard lock(d.mutex);
    d.stopping = true;
  }
  d.changed.notify_all();
  d.http.stop();
  // Idle keep-alive connections would otherwise hold the library's workers for seconds.
  shutdownAccepted(d.port, 0);
  if (d.thread.joinable()) d.thread.join();
  d.running = false;
}

bool Server::isRunning() const {
  return impl_->running;
}

int Server::port() const {
  return impl_->port;
}

std::string Server::baseAddress() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> Server::requestsWithOpt(const std::string& opt) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  std::copy_if(impl_->requests.begin(), impl_->requests.end(), std::back_inserter(out),
               [&](const RecordedRequest& r) { return r.opt == opt; });
  return out;
}

void Server::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

bool Server::waitForRequests(std::size_t count, double timeoutSeconds) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return impl_->requests.size() >= count; });
}

void Server::enqueue(const std::string& opt, Canned canned) {
  std::lock_guard lock(impl_->mutex);
  impl_->canned[opt].push_back(std::move(canned));
}

void Server::setFixture(const std::string& opt, Json fixture) {
  std::lock_guard lock(impl_->mutex);
  impl_->fixtures.set(opt, std::move(fixture));
}

void Server::removeFixture(const std::string& opt) {
  std::lock_guard lock(impl_->mutex);
  impl_->fixtures.remove(opt);
}

void Server::revokeTokens() {
  std::lock_guard lock(impl_->mutex);
  impl_->tokens.clear();
}

void Server::expireTokens() {
  std::lock_guard lock(impl_->mutex);
  for (auto& [token, expiry] : impl_->tokens) expiry = std::numeric_limits<double>::lowest();
}

void Server::setTokenLifetime(double seconds) {
  std::lock_guard lock(impl_->mutex);
  impl_->tokenLifetime = seconds;
}

void Server::acceptToken(const std::string& token, double lifetimeSeconds) {
  std::lock_guard lock(impl_->mutex);
  impl_->tokens[token] = impl_->now() + lifetimeSeconds;
}

}  // namespace standin
