// `qinglan`: starts the program a run needs from the folder it lies in, and nothing else. The window
// program loads the toolkit and the headless one the application's libraries; this loads neither, so a
// run pays for one set of libraries, not two.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/ProgramChoice.h"

int main(int argc, char** argv) {
  const bool window = programFor(argc - 1, argv + 1) == ProgramKind::window;
  const char* const name = window ? "qinglan-window" : "qinglan-headless";
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  char* slash = nullptr;
  if (n > 0) {
    path[n] = '\0';
    slash = std::strrchr(path, '/');
  }
  if (!slash || static_cast<std::size_t>(slash - path) + 1 + std::strlen(name) >= sizeof path) {
    std::fprintf(stderr, "qinglan: cannot find this program's folder to start %s\n", name);
    return 2;
  }
  std::strcpy(slash + 1, name);
  argv[0] = path;
  ::execv(path, argv);
  if (window) {
    std::fprintf(stderr, "qinglan: the window and the web engine need %s, which cannot be started\n", path);
  } else {
    std::fprintf(stderr, "qinglan: cannot start %s\n", path);
  }
  return 2;
}
