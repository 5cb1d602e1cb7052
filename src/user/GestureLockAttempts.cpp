/*
 * Reads and writes the wrong-pattern count in the settings store.
 */
#include "user/GestureLockAttempts.h"

#include <algorithm>

#include "platform/store/SettingsStore.h"

int GestureLockAttempts::count() {
  const auto stored = store::SettingsStore::standard().integer(kKey);
  // Clamped before narrowing: a stored -1 reads as 0, a 9 as 5.
  return static_cast<int>(std::clamp<std::int64_t>(stored, 0, kAllowed));
}

void GestureLockAttempts::setCount(int count) {
  store::SettingsStore::standard().setInteger(kKey, count);
}

void GestureLockAttempts::reset() {
  store::SettingsStore::standard().remove(kKey);
}
