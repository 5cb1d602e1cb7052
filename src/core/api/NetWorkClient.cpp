#include "core/api/NetWorkClient.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/NSStringTarvo.h"
#include "core/api/NetworkManager.h"
#include "core/api/ServerReply.h"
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
                                                                            const Params& parameters,
                                                                            bool isResend) {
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
      [self, taskHolder, path, parameters, isResend](const net::HttpResponse&, const Json& decoded) {
        self->routeSuccess(taskHolder->lock(), decoded, path, parameters, isResend);
      },
      [self, taskHolder](const net::HttpError& error, const net::HttpResponse*) {
        self->routeFailure(taskHolder->lock(), error);
      });
  *taskHolder = task;
  dataTask_ = task;
  return dataTask_;
}

Params NetWorkClient::completedParameters(const Params& parameters) {
  const auto opt = parameters.find("OPT");
  const bool isTokenRequest = opt != parameters.end() && opt->second == "9000";
  std::optional<std::string> token;
  if (!isTokenRequest) token = currentToken();
  // The keys every request carries, in byte order; each replaces the caller's value of its name.
  std::pair<std::string_view, std::string> added[] = {
      {"access_token", token ? std::move(*token) : std::string()},
      {"nonce", retbitStringWithNum(getRandomNumberTo(1, 32))},
      {"sign_type", "MD5"},
      {"timestamp", dateToString()},
      {"version", "v2"},
  };
  // Merged in order, so every entry goes in at the end of the map without a search.
  auto next = std::begin(added) + (token ? 0 : 1);
  const auto last = std::end(added);
  Params query;
  for (const auto& [key, value] : parameters) {
    for (; next != last && key.compare(next->first) > 0; ++next) {
      query.emplace_hint(query.end(), next->first, std::move(next->second));
    }
    if (next != last && key == next->first) continue;
    if (!value.empty()) query.emplace_hint(query.end(), key, value);
  }
  for (; next != last; ++next) query.emplace_hint(query.end(), next->first, std::move(next->second));
  return query;
}

void NetWorkClient::routeSuccess(const std::shared_ptr<net::Task>& task, const Json& answer,
                                 const std::string& path, const Params& parameters, bool isResend) {
  if (const std::optional<Json> bounded = ServerReply::withTextsBounded(answer)) {
    routeSuccess(task, *bounded, path, parameters, isResend);
    return;
  }
  if (!answer.is_object()) {
    // Every answer of the API is an object; anything else cannot be judged by a screen.
    routeFailure(task, net::HttpErrors::invalidJson("the answer is not a JSON object"));
    return;
  }
  auto self = shared_from_this();
  switch (ServerReply::outcomeOf(answer)) {
    case ServerReply::Outcome::tokenInvalid: {
      auto& gate = NetworkManager::instance();
      const auto opt = parameters.find("OPT");
      if (opt != parameters.end() && opt->second == "9000") {
        gate.getTokenAfterInvalidToken();
        return;
      }
      if (!isResend) {
        // The call was lost with the token, not refused: it goes out again once the new token is in.
        gate.resendAfterInvalidToken(self, path, parameters);
        return;
      }
      // Even the new token was refused: the screen hears a refusal, and the next call asks afresh.
      NetworkManager::forgetToken();
      break;
    }
    case ServerReply::Outcome::sessionEnded:
      base::NotificationCenter::defaultCenter().post("loginAgain", this, self);
      // The screen still hears the refusal, so whatever waits for this answer ends.
      break;
    case ServerReply::Outcome::success:
    case ServerReply::Outcome::refused:
      break;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->httpResponseSuccessDataTaskDidSuccessWithObject(self, task, answer);
  }
}

void NetWorkClient::routeFailure(const std::shared_ptr<net::Task>& task, const net::HttpError& error) {
  // Screens keep silent on transport failures other than the time-out; a server out of reach would then
  // leave the user with a blank screen and no word why.
  if (error.isUnreachable()) {
    const auto& settings = base::BuildSettings::current();
    if (settings.withoutSettingsFile) {
      ServerReply::showUnreachableAddress(settings.apiBaseAddress, error);
    } else {
      ServerReply::showNoNetwork();
    }
  }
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
  // Every request asks, and the text changes only with a new token: the last one read is kept parsed.
  thread_local std::string parsedText;
  thread_local std::optional<double> parsedExpiry;
  if (*expireText != parsedText || parsedText.empty()) {
    parsedExpiry = base::parseDate(*expireText, "yyyyMMddHHmmss", base::TimeZone::utc());
    parsedText = *expireText;
  }
  const auto expiry = parsedExpiry;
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

// Filled in place: the views point into the buffer, which a move of a short text would not carry along.
void sortEntries(const Params& parameters, SortedEntries& sorted) {
  std::size_t size = 0;
  for (const auto& [key, value] : parameters) size += key.size() + value.size() + 1;
  // Reserved whole first, so the views taken as it fills stay valid.
  sorted.buffer.reserve(size);
  sorted.entries.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    const std::size_t at = sorted.buffer.size();
    sorted.buffer.append(parameter.first).append(1, '=').append(parameter.second);
    sorted.entries.emplace_back(&parameter, std::string_view(sorted.buffer).substr(at));
  }
  // The map's byte order of the keys is nearly the numeric-aware order of the entries, so an insertion
  // sort (stable, and with no buffer to allocate) has little to move.
  auto& entries = sorted.entries;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    auto entry = entries[i];
    std::size_t j = i;
    for (; j > 0 && NetWorkClient::numericCompare(entry.second, entries[j - 1].second) < 0; --j) {
      entries[j] = entries[j - 1];
    }
    entries[j] = entry;
  }
}

}  // namespace

std::string NetWorkClient::sortWithDic(const Params& parameters) {
  SortedEntries sorted;
  sortEntries(parameters, sorted);
  std::string query;
  query.reserve(sorted.buffer.size() + sorted.entries.size());
  for (const auto& entry : sorted.entries) {
    if (!query.empty()) query += '&';
    query += entry.second;
  }
  return query;
}

std::string NetWorkClient::getparamUrl(const Params& parameters, const std::string& path) {
  SortedEntries sorted;
  sortEntries(parameters, sorted);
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
    base::appendPercentEncoded(encoded, parameter->second);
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
  const int year = gmtime_r(&local, &civil) ? civil.tm_year + 1900 : -1;
  if (year < 0 || year > 9999) return base::formatDate(now, "yyyyMMddHHmmss");
  std::string text(14, '0');
  auto put = [&text](std::size_t at, int value, int width) {
    for (int k = width - 1; k >= 0; --k, value /= 10)
      text[at + static_cast<std::size_t>(k)] = char('0' + value % 10);
  };
  put(0, year, 4);
  put(4, civil.tm_mon + 1, 2);
  put(6, civil.tm_mday, 2);
  put(8, civil.tm_hour, 2);
  put(10, civil.tm_min, 2);
  put(12, civil.tm_sec, 2);
  return text;
}
