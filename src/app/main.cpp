#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/ui/text/TextMeasure.h"

// The headless program: `qinglan` starts it for every run that needs no display.
int main(int argc, char** argv) {
  // Before the first thread (the libraries' loader): the environment cannot change beside a reader.
  ui::TextMeasure::chooseFontConfigFile();
  installStopSignals();
  return runProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
