#pragma once

#include <ostream>
#include <string>
#include <vector>

// The `qinglan` program: reads its options and settings, opens the stores in the data folder, launches
// the application on the main loop and either plays a script (headless, the normal case here) or runs
// until it is interrupted. Returns the exit code: 0, 1 when the script failed, 2 when the options,
// settings or script are wrong (one line on `err` says what).
int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Turns SIGINT and SIGTERM into a request to stop that the main loop reads, so a stop at any moment
// (even during the start) ends the program cleanly. The first thing main does.
void installStopSignals();

// Makes the application's own screens available to the frame (again after a test reset them).
void registerScreens();
