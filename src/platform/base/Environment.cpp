/*
 * Changes environment variables through one function that first counts the process's threads from
 * the kernel's task list. When the count is not exactly one, the change is still made, but it is
 * logged and added to an atomic counter that lateEnvironmentChanges reads.
 */
#include "platform/base/Environment.h"

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"

namespace base {

namespace {

std::atomic<std::size_t> late{0};

}  // namespace

std::size_t threadCount() {
  // Each thread is a folder in the process's task list; the count is what the kernel says now.
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(tasks);
  return count;
}

bool setEnvironment(const char* name, const std::string& value, bool overwrite) {
  const char* now = std::getenv(name);
  // Nothing is written on this path, so it is not counted as late: an equal value gives true, a
  // different one kept for lack of `overwrite` gives false.
  if (now && (!overwrite || value == now)) return value == now;
  const std::size_t threads = threadCount();
  if (threads != 1) {
    late.fetch_add(1);
    logError(std::string("environment: ") + name + " set while " +
             (threads == 0 ? std::string("an unknown number of") : std::to_string(threads)) +
             " threads run; every variable is to be set in main before the first thread");
  }
  return ::setenv(name, value.c_str(), 1) == 0;
}

std::size_t lateEnvironmentChanges() {
  return late.load();
}

}  // namespace base
