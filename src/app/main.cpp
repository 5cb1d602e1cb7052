#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"

int main(int argc, char** argv) {
  installStopSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The window and the web engine live in a program of their own, so headless runs never load them.
  if (const int code = execWindowProgram(args, std::cerr); code >= 0) return code;
  return runProgram(args, std::cout, std::cerr);
}
