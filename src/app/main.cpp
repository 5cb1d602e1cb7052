#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"

// The headless program: `qinglan` starts it for every run that needs no display.
int main(int argc, char** argv) {
  installStopSignals();
  return runProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
