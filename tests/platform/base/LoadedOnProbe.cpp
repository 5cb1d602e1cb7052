// A library that says which thread loaded it: its constructor runs on the thread that opens it.
#include <sys/syscall.h>
#include <unistd.h>

namespace {
long loadedOn = 0;
__attribute__((constructor)) void recordLoadingThread() {
  loadedOn = ::syscall(SYS_gettid);
}
}  // namespace

extern "C" long qinglan_probe_loaded_on() {
  return loadedOn;
}
