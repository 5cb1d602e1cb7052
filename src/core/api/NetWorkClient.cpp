#include "core/api/NetWorkClient.h"

#include <algorithm>
#include <vector>

#include "core/api/NSStringTarvo.h"
#include "core/api/NetworkManager.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"

namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands for itself.
std::u32string codePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool valid = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid) {
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool isDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Clients share one session per base address, so their requests reuse connections.
std::shared_ptr<net::HttpSession> sharedSession() {
  static std::shared_ptr<net::HttpSession> session;
  const auto& base = base::BuildSettings::current().apiBaseAddress;
  if (!session || session->baseAddress() != base) {
    session = net::HttpSession::create(base);
    session->setTimeout(net::HttpSession::kDefaultTimeout);
  }
  return session;
}

}  // namespace

NetWorkClient::NetWorkClient() : session_(sharedSession()) {}

NetWorkClient::~NetWorkClient() = default;

std::shared_ptr<NetWorkClient> NetWorkClient::create() {
  return std::shared_ptr<NetWorkClient>(new NetWorkClient());
}

void NetWorkClient::requestGetWithParameters(const std::string& path, const Params& parameters) {
  NetworkManager::instance().addProxyTaskUrlParam(shared_from_this(), path, parameters);
}

std::shared_ptr<net::Task> NetWorkClient::requestGet_internalWithParameters(const std::string& path,
                                                                            const Params& parameters) {
  const Params query = completedParameters(parameters);
  const std::string address = getparamUrl(query, path + "/v2");

  auto delegate = delegate_.lock();
  if (!isNetworkEnabled()) {
    if (delegate) delegate->networkError();
    return dataTask_;
  }
  if (delegate) delegate->startRequest();

  // The callbacks keep the client until its task ends, so the core's own handling of -999 and -22
  // still runs when the screen that owned the client has gone.
  auto self = shared_from_this();
  auto taskHolder = std::make_shared<std::weak_ptr<net::Task>>();
  auto task = session_->get(
      address, net::AcceptPolicy::json({kAnswerContentType}),
      [self, taskHolder](const net::HttpResponse&, const Json& decoded) {
        self->routeSuccess(taskHolder->lock(), decoded);
      },
      [self, taskHolder](const net::HttpError& error, const net::HttpResponse*) {
        self->routeFailure(taskHolder->lock(), error);
      });
  *taskHolder = task;
  dataTask_ = task;
  return dataTask_;
}

Params NetWorkClient::completedParameters(const Params& parameters) {
  Params query;
  for (const auto& [key, value] : parameters) {
    if (!value.empty()) query[key] = value;
  }
  const auto opt = parameters.find("OPT");
  const bool isTokenRequest = opt != parameters.end() && opt->second == "9000";
  if (!isTokenRequest && !isTokenNeedUpdate()) {
    query["access_token"] = store::CredentialStore::standard().get("access_token").value_or("");
  }
  query["nonce"] = retbitStringWithNum(getRandomNumberTo(1, 32));
  query["version"] = "v2";
  query["sign_type"] = "MD5";
  query["timestamp"] = dateToString();
  return query;
}

void NetWorkClient::routeSuccess(const std::shared_ptr<net::Task>& task, const Json& answer) {
  if (!answer.is_object()) {
    // Every answer of the API is an object; anything else cannot be judged by a screen.
    routeFailure(task, net::HttpErrors::invalidJson("the answer is not a JSON object"));
    return;
  }
  const int error = base::intValue(answer, "error");
  if (error == -999) {
    NetworkManager::instance().getTokenAfterInvalidToken();
    return;
  }
  if (error == -22) {
    base::NotificationCenter::defaultCenter().post("loginAgain", this, shared_from_this());
    return;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->httpResponseSuccessDataTaskDidSuccessWithObject(shared_from_this(), task, answer);
  }
}

void NetWorkClient::routeFailure(const std::shared_ptr<net::Task>& task, const net::HttpError& error) {
  if (auto delegate = delegate_.lock()) {
    delegate->httpResponseFailureDataTaskDidFailWithError(shared_from_this(), task, error);
  }
}

void NetWorkClient::failWaitingCall(const net::HttpError& error) {
  routeFailure(dataTask_, error);
}

void NetWorkClient::failWaitingCallUnreachable() {
  if (auto delegate = delegate_.lock()) delegate->networkError();
}

void NetWorkClient::cancel() {
  if (dataTask_) dataTask_->cancel();
}

bool NetWorkClient::isTokenNeedUpdate() {
  const auto token = store::CredentialStore::standard().get("access_token");
  if (!token || token->empty()) return true;
  const auto expireText = store::SettingsStore::standard().string("expire_time");
  if (!expireText) return true;
  const auto expiry = base::parseDate(*expireText, "yyyyMMddHHmmss", base::TimeZone::utc());
  if (!expiry) return true;
  // The server writes the expiry as a wall-clock time of the device's own zone.
  const auto& clock = base::Clock::current();
  const double now = clock.now();
  return *expiry < now + clock.timeZone().offsetAt(now);
}

bool NetWorkClient::isNetworkEnabled() const {
  return net::Reachability::shared().isReachable();
}

int NetWorkClient::numericCompare(std::string_view a, std::string_view b) {
  const std::u32string x = codePoints(a), y = codePoints(b);
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (isDigit(x[i]) && isDigit(y[j])) {
      size_t ie = i, je = j;
      while (ie < x.size() && isDigit(x[ie])) ++ie;
      while (je < y.size() && isDigit(y[je])) ++je;
      size_t is = i, js = j;
      while (is + 1 < ie && x[is] == U'0') ++is;
      while (js + 1 < je && y[js] == U'0') ++js;
      const size_t lx = ie - is, ly = je - js;
      if (lx != ly) return lx < ly ? -1 : 1;
      for (size_t k = 0; k < lx; ++k) {
        if (x[is + k] != y[js + k]) return x[is + k] < y[js + k] ? -1 : 1;
      }
      i = ie;
      j = je;
      continue;
    }
    if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
    ++i;
    ++j;
  }
  const size_t restX = x.size() - i, restY = y.size() - j;
  return restX == restY ? 0 : (restX < restY ? -1 : 1);
}

namespace {

std::vector<std::pair<std::string, std::string>> sortedEntries(const Params& parameters) {
  std::vector<std::pair<std::string, std::string>> entries;  // entry text, encoded entry text
  entries.reserve(parameters.size());
  for (const auto& [key, value] : parameters) {
    entries.emplace_back(key + "=" + value, key + "=" + base::percentEncode(value));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& l, const auto& r) {
    return NetWorkClient::numericCompare(l.first, r.first) < 0;
  });
  return entries;
}

}  // namespace

std::string NetWorkClient::sortWithDic(const Params& parameters) {
  std::string query;
  for (const auto& entry : sortedEntries(parameters)) {
    if (!query.empty()) query += '&';
    query += entry.first;
  }
  return query;
}

std::string NetWorkClient::getparamUrl(const Params& parameters, const std::string& path) {
  std::string query, encoded;
  for (const auto& entry : sortedEntries(parameters)) {
    if (!query.empty()) {
      query += '&';
      encoded += '&';
    }
    query += entry.first;
    encoded += entry.second;
  }
  std::string signature = md5HexDigest(query + "&key=" + base::BuildSettings::current().signingKey);
  std::transform(signature.begin(), signature.end(), signature.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return path + "?" + encoded + "&sign=" + signature;
}

std::string NetWorkClient::md5HexDigest(std::string_view text) {
  return NSStringTarvo::md5(text);
}

std::string NetWorkClient::retbitStringWithNum(int n) {
  return base::randomCapitals(n);
}

int NetWorkClient::getRandomNumberTo(int from, int to) {
  const auto span = static_cast<uint32_t>(to - from + 1);
  return from + static_cast<int>(base::randomUInt32() % span);
}

std::string NetWorkClient::dateToString() {
  return base::formatDate(base::Clock::current().now(), "yyyyMMddHHmmss");
}
