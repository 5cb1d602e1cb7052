#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"

int main(int argc, char** argv) {
  installStopSignals();
  return runProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
