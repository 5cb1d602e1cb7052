// Runs a program where new namespaces are refused, as on a system that turned user namespaces off or in a
// container's filter: `no-new-namespaces PROGRAM [ARG...]`.
#include <unistd.h>

#include <cstdio>

#include "support/NoNewNamespaces.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: no-new-namespaces PROGRAM [ARG...]\n");
    return 2;
  }
  if (!support::forbidNewNamespaces()) {
    std::perror("no-new-namespaces: the filter cannot be installed");
    return 3;
  }
  ::execv(argv[1], argv + 1);
  std::perror("no-new-namespaces: cannot start the program");
  return 127;
}
