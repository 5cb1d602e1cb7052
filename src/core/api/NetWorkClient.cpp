#include "core/api/NetWorkClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include <nlohmann/json.hpp>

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

bool isDigit(char c) {
  return c >= '0' && c <= '9';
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
  if (!isTokenRequest) {
    if (auto token = currentToken()) query["access_token"] = std::move(*token);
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
  return !currentToken();
}

std::optional<std::string> NetWorkClient::currentToken() {
  auto token = store::CredentialStore::standard().get("access_token");
  if (!token || token->empty()) return std::nullopt;
  const auto expireText = store::SettingsStore::standard().string("expire_time");
  if (!expireText) return std::nullopt;
  const auto expiry = base::parseDate(*expireText, "yyyyMMddHHmmss", base::TimeZone::utc());
  if (!expiry) return std::nullopt;
  // The server writes the expiry as a wall-clock time of the device's own zone.
  const auto& clock = base::Clock::current();
  const double now = clock.now();
  if (*expiry < now + clock.timeZone().offsetAt(now)) return std::nullopt;
  return token;
}

bool NetWorkClient::isNetworkEnabled() const {
  return net::Reachability::shared().isReachable();
}

int NetWorkClient::numericCompare(std::string_view x, std::string_view y) {
  // Compared in place on the UTF-8 bytes: their order is the order of the code points, and no byte of a
  // multi-byte sequence is an ASCII digit, so the digit runs are found the same way.
  auto byte = [](std::string_view s, size_t k) { return static_cast<unsigned char>(s[k]); };
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (isDigit(x[i]) && isDigit(y[j])) {
      size_t ie = i, je = j;
      while (ie < x.size() && isDigit(x[ie])) ++ie;
      while (je < y.size() && isDigit(y[je])) ++je;
      size_t is = i, js = j;
      while (is + 1 < ie && x[is] == '0') ++is;
      while (js + 1 < je && y[js] == '0') ++js;
      const size_t lx = ie - is, ly = je - js;
      if (lx != ly) return lx < ly ? -1 : 1;
      for (size_t k = 0; k < lx; ++k) {
        if (x[is + k] != y[js + k]) return x[is + k] < y[js + k] ? -1 : 1;
      }
      i = ie;
      j = je;
      continue;
    }
    if (x[i] != y[j]) return byte(x, i) < byte(y, j) ? -1 : 1;
    ++i;
    ++j;
  }
  const size_t restX = x.size() - i, restY = y.size() - j;
  return restX == restY ? 0 : (restX < restY ? -1 : 1);
}

namespace {

// The entries "key=value" in numeric-aware order; sorted as views of one buffer, so the sort moves no
// text and compares in place.
struct SortedEntries {
  std::string buffer;
  std::vector<std::pair<const Params::value_type*, std::string_view>> entries;  // parameter, "key=value"
};

SortedEntries sortedEntries(const Params& parameters) {
  SortedEntries sorted;
  std::size_t size = 0;
  for (const auto& [key, value] : parameters) size += key.size() + value.size() + 1;
  sorted.buffer.reserve(size);
  std::vector<std::size_t> offsets;
  offsets.reserve(parameters.size());
  for (const auto& [key, value] : parameters) {
    offsets.push_back(sorted.buffer.size());
    sorted.buffer.append(key).append(1, '=').append(value);
  }
  sorted.entries.reserve(parameters.size());
  std::size_t n = 0;
  for (const auto& parameter : parameters) {
    const std::size_t length = parameter.first.size() + parameter.second.size() + 1;
    sorted.entries.emplace_back(&parameter, std::string_view(sorted.buffer).substr(offsets[n++], length));
  }
  std::stable_sort(sorted.entries.begin(), sorted.entries.end(), [](const auto& l, const auto& r) {
    return NetWorkClient::numericCompare(l.second, r.second) < 0;
  });
  return sorted;
}

}  // namespace

std::string NetWorkClient::sortWithDic(const Params& parameters) {
  const SortedEntries sorted = sortedEntries(parameters);
  std::string query;
  query.reserve(sorted.buffer.size() + sorted.entries.size());
  for (const auto& entry : sorted.entries) {
    if (!query.empty()) query += '&';
    query += entry.second;
  }
  return query;
}

std::string NetWorkClient::getparamUrl(const Params& parameters, const std::string& path) {
  const SortedEntries sorted = sortedEntries(parameters);
  std::string query, encoded;
  query.reserve(sorted.buffer.size() + sorted.entries.size() + 32);
  encoded.reserve(path.size() + 2 * sorted.buffer.size() + 48);
  encoded += path;
  encoded += '?';
  bool first = true;
  for (const auto& [parameter, entry] : sorted.entries) {
    if (!first) {
      query += '&';
      encoded += '&';
    }
    first = false;
    query += entry;
    encoded += parameter->first;
    encoded += '=';
    encoded += base::percentEncode(parameter->second);
  }
  query += "&key=";
  query += base::BuildSettings::current().signingKey;
  std::string signature = md5HexDigest(query);
  std::transform(signature.begin(), signature.end(), signature.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
  encoded += "&sign=";
  encoded += signature;
  return encoded;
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
  // Written directly rather than through the pattern reader: every request carries one.
  const auto& clock = base::Clock::current();
  const double now = clock.now();
  const auto local = static_cast<std::time_t>(std::floor(now + clock.timeZone().offsetAt(now)));
  std::tm civil{};
  if (!gmtime_r(&local, &civil)) return base::formatDate(now, "yyyyMMddHHmmss");
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", civil.tm_year + 1900, civil.tm_mon + 1,
                civil.tm_mday, civil.tm_hour, civil.tm_min, civil.tm_sec);
  return text;
}
