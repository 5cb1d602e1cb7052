/*
 * Routes failure messages and names the folder for relative snapshot paths, through two
 * replaceable callbacks kept in function-local statics. Each setter swaps the new callback in and
 * hands back the old one, so a caller can restore it. The callbacks are looked up at each use, and
 * an empty one selects the fallback.
 */
#include "platform/testing/DriverReport.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace testing {

namespace {

// Function-local, so a sink installed while static objects are made finds them made.
DriverReport::Sink& sink() {
  static DriverReport::Sink installed;
  return installed;
}

DriverReport::OutputDirProvider& outputDirProvider() {
  static DriverReport::OutputDirProvider provider;
  return provider;
}

}  // namespace

DriverReport::Sink DriverReport::setSink(Sink s) {
  return std::exchange(sink(), std::move(s));
}

void DriverReport::failure(const std::string& message) {
  if (sink()) {
    sink()(message);
  } else {
    std::cerr << message << '\n';
  }
}

DriverReport::OutputDirProvider DriverReport::setOutputDirProvider(OutputDirProvider provider) {
  return std::exchange(outputDirProvider(), std::move(provider));
}

std::string DriverReport::outputDir() {
  if (outputDirProvider()) return outputDirProvider()();
  // A variable that is set but empty counts as unset, so the current folder is used rather than an
  // empty path.
  if (const char* env = std::getenv("QINGLAN_TEST_OUTPUT_DIR"); env != nullptr && *env != '\0') return env;
  return ".";
}

}  // namespace testing
