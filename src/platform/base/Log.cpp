/*
 * Hands a message to the installed sink, or writes it to standard error when there is none. One
 * mutex covers both using and replacing the sink.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace base {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

LogSink& sink() {
  static LogSink s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "?";
}

}  // namespace

void log(LogLevel level, std::string_view message) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    // Runs with the mutex held, so a sink must not call log or setLogSink itself.
    sink()(level, message);
    return;
  }
  std::fprintf(stderr, "qinglan %s: %.*s\n", levelName(level), static_cast<int>(message.size()),
               message.data());
}

void setLogSink(LogSink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace base
