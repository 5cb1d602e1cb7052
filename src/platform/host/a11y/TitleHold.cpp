/*
 * Keeps at most one title's pointer, compared but never dereferenced, and hands it back once.
 */
#include "platform/host/a11y/TitleHold.h"

namespace host {

bool TitleHold::holds(const void* target, bool isTitle, Page page) {
  // Decided before the page is looked at: a title already held keeps waiting whatever `page` says
  // now.
  if (target && target == held_) return true;
  held_ = nullptr;
  if (!target || !isTitle || page != Page::wholeNotRead) return false;
  held_ = target;
  return true;
}

const void* TitleHold::readingCame(const std::string& words) {
  return words.empty() ? nullptr : release();
}

const void* TitleHold::waitEnded() {
  return release();
}

void TitleHold::gone(const void* target) {
  if (target == held_) held_ = nullptr;
}

const void* TitleHold::release() {
  const void* title = held_;
  held_ = nullptr;
  return title;
}

}  // namespace host
