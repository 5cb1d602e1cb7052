#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace base {

enum class LogLevel { debug, info, warning, error };

// One line per call on standard error. Never pass a secret (keys, tokens, passwords) to these.
void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view m) {
  log(LogLevel::info, m);
}
inline void logWarning(std::string_view m) {
  log(LogLevel::warning, m);
}
inline void logError(std::string_view m) {
  log(LogLevel::error, m);
}

// Tests capture what was logged; an empty sink restores standard error.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink);

}  // namespace base
