/*
 * Keeps at most one waiting notice, with the time it left the screen, and hands it over once.
 */
#include "platform/host/a11y/PassingNotice.h"

namespace host {

void PassingNotice::shown(const std::string& notice, double now) {
  if (notice.empty()) {
    said_.clear();
    if (!waiting_.empty() && goneAt_ < 0) goneAt_ = now;
    // A notice gone at 10.0 still waits at 15.0 and is dropped after that.
    if (!waiting_.empty() && now - goneAt_ > kLongestWait) waiting_.clear();
    return;
  }
  if (notice == said_ || notice == waiting_) return;
  said_.clear();
  waiting_ = notice;
  goneAt_ = -1;
}

void PassingNotice::announced(const std::string& notice, double now) {
  if (notice.empty()) return;
  waiting_ = notice;
  goneAt_ = now;
}

std::string PassingNotice::take(double now) {
  if (waiting_.empty()) return {};
  if (goneAt_ >= 0 && now - goneAt_ > kLongestWait) {
    waiting_.clear();
    return {};
  }
  std::string notice = std::move(waiting_);
  waiting_.clear();
  // Only a notice still on screen is remembered, so that the next shown() with the same text does
  // not queue it again.
  said_ = goneAt_ < 0 ? notice : std::string();
  return notice;
}

std::string PassingNotice::takeWithFocus(double now) {
  return take(now);
}

std::string PassingNotice::takeNow(bool readerOnOurs, double now) {
  return readerOnOurs ? take(now) : std::string();
}

}  // namespace host
