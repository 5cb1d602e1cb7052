#include "platform/base/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

namespace base {
namespace {

struct ClockHolder {
  std::mutex mutex;
  std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
  // Replaced clocks stay alive: a reference handed out by current() must never dangle.
  std::vector<std::shared_ptr<Clock>> retired;
};

ClockHolder& holder() {
  static ClockHolder h;
  return h;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second, millis;
};

// The instants a date is written for: 0001-01-01 00:00:00 to 9999-12-31 23:59:59.999 UTC. A time from
// outside (a server's milliseconds, 1e22 or infinity) is held to them before anything turns it into an
// integer, where it would not fit.
constexpr double kEarliestSeconds = -62'135'596'800.0;
constexpr double kLatestSeconds = 253'402'300'799.999;

double writableSeconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  return std::clamp(seconds, kEarliestSeconds, kLatestSeconds);
}

Civil civilFromSeconds(double seconds) {
  seconds = writableSeconds(seconds);
  // Whole milliseconds first: a fraction of a large time is not exact in binary, and cutting it
  // would show one millisecond too few.
  const int64_t totalMillis = static_cast<int64_t>(std::floor(seconds * 1000.0 + 0.5));
  int64_t s = totalMillis >= 0 ? totalMillis / 1000 : -((-totalMillis + 999) / 1000);
  unsigned millis = static_cast<unsigned>(totalMillis - s * 1000);
  int64_t z = (s >= 0 ? s : s - 86399) / 86400;
  int64_t secOfDay = s - z * 86400;
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  return {y,
          m,
          d,
          static_cast<unsigned>(secOfDay / 3600),
          static_cast<unsigned>(secOfDay % 3600 / 60),
          static_cast<unsigned>(secOfDay % 60),
          millis};
}

bool isLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// One element of a pattern: a run of one field letter, or literal text.
struct Token {
  char field;  // 0 for literal text
  size_t width;
  std::string literal;
};

bool isFieldLetter(char c) {
  return c == 'y' || c == 'Y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'S';
}

std::vector<Token> tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  auto addLiteral = [&](std::string_view text) {
    if (!tokens.empty() && tokens.back().field == 0) {
      tokens.back().literal += text;
    } else {
      tokens.push_back({0, 0, std::string(text)});
    }
  };
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\'') {
      size_t end = pattern.find('\'', i + 1);
      if (end == i + 1) {
        addLiteral("'");
        i += 2;
        continue;
      }
      if (end == std::string_view::npos) end = pattern.size();
      addLiteral(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (isFieldLetter(c)) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      // The week-based year shows the wrong year in the last days of December: read it as the
      // calendar year.
      tokens.push_back({c == 'Y' ? 'y' : c, j - i, {}});
      i = j;
      continue;
    }
    addLiteral(pattern.substr(i, 1));
    ++i;
  }
  return tokens;
}

std::string padded(int64_t value, size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

int TimeZone::offsetAt(double secondsSince1970) const {
  if (!system_) return offset_;
  std::time_t t = static_cast<std::time_t>(std::floor(writableSeconds(secondsSince1970)));
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

Clock& Clock::current() {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  return *h.clock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  h.retired.push_back(h.clock);
  h.clock = clock ? std::move(clock) : std::make_shared<RealClock>();
}

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string formatDate(double secondsSince1970, std::string_view pattern, const TimeZone& zone) {
  const double seconds = writableSeconds(secondsSince1970);
  const Civil c = civilFromSeconds(seconds + zone.offsetAt(seconds));
  std::string out;
  for (const Token& t : tokenize(pattern)) {
    switch (t.field) {
      case 0:
        out += t.literal;
        break;
      case 'y':
        out += t.width == 2 ? padded(c.year % 100, 2) : padded(c.year, t.width);
        break;
      case 'M':
        out += padded(c.month, t.width);
        break;
      case 'd':
        out += padded(c.day, t.width);
        break;
      case 'H':
        out += padded(c.hour, t.width);
        break;
      case 'm':
        out += padded(c.minute, t.width);
        break;
      case 's':
        out += padded(c.second, t.width);
        break;
      case 'S':
        out += padded(c.millis, 3).substr(0, std::min<size_t>(t.width, 3));
        break;
    }
  }
  return out;
}

std::string formatDate(double secondsSince1970, std::string_view pattern) {
  return formatDate(secondsSince1970, pattern, Clock::current().timeZone());
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern, const TimeZone& zone) {
  // Fields a pattern leaves out take the platform formatter's defaults: 2000-01-01 00:00:00.
  int64_t year = 2000;
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0, millis = 0;
  size_t pos = 0;
  const auto tokens = tokenize(pattern);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.field == 0) {
      if (text.substr(pos, t.literal.size()) != t.literal) return std::nullopt;
      pos += t.literal.size();
      continue;
    }
    // A field written with one letter takes as many digits as stand there, unless another field
    // follows at once; a wider field takes exactly its width.
    const bool nextIsField = i + 1 < tokens.size() && tokens[i + 1].field != 0;
    size_t maxDigits = (t.width == 1 && !nextIsField) ? 9 : (t.width == 1 ? 2 : t.width);
    if (t.field == 'y' && t.width > 2 && !nextIsField) maxDigits = 9;
    size_t end = pos;
    while (end < text.size() && end - pos < maxDigits && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == pos || (t.width > 1 && end - pos < t.width)) return std::nullopt;
    int64_t value = 0;
    for (size_t k = pos; k < end; ++k) value = value * 10 + (text[k] - '0');
    pos = end;
    switch (t.field) {
      case 'y':
        year = t.width == 2 ? 2000 + value : value;
        break;
      case 'M':
        month = static_cast<unsigned>(value);
        break;
      case 'd':
        day = static_cast<unsigned>(value);
        break;
      case 'H':
        hour = static_cast<unsigned>(value);
        break;
      case 'm':
        minute = static_cast<unsigned>(value);
        break;
      case 's':
        second = static_cast<unsigned>(value);
        break;
      case 'S':
        millis = static_cast<unsigned>(value);
        break;
    }
  }
  if (pos != text.size()) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  const double local = static_cast<double>(daysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 +
                       minute * 60.0 + second + millis / 1000.0;
  // The zone's offset at the local time itself; a second look settles the instants near a change.
  double utc = local - zone.offsetAt(local);
  utc = local - zone.offsetAt(utc);
  return utc;
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern) {
  return parseDate(text, pattern, Clock::current().timeZone());
}

}  // namespace base
