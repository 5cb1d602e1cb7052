// The driver's failures as failures of the running test, and its results as gtest's assertion results.
// Linked into every test program that drives screens (an object file, so the sink below is always
// installed); never into the programs.
#include <gtest/gtest.h>

#include "platform/testing/Driver.h"
#include "platform/testing/DriverReport.h"
#include "platform/testing/ImageCompare.h"

namespace testing {

namespace {

[[maybe_unused]] const bool installed = [] {
  DriverReport::setSink([](const std::string& message) { ADD_FAILURE() << message; });
  DriverReport::setOutputDirProvider(&ImageCompare::outputDir);
  return true;
}();

}  // namespace

TapResult::operator ::testing::AssertionResult() const {
  if (tapped) return ::testing::AssertionSuccess() << reason;
  return ::testing::AssertionFailure() << reason;
}

}  // namespace testing
