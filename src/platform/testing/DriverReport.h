#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace testing {

// Where the driver's failures go (a tap that cannot reach its view, a snapshot not written). The tests'
// adapter makes each one a failure of the running test; the program's script mode installs nothing, and
// they go to standard error beside the reason its own commands print. No test framework is linked here,
// so the programs that drive their screens with the driver carry none.
class DriverReport {
 public:
  using Sink = std::function<void(const std::string& message)>;
  // An empty sink puts standard error back. Returns the sink it replaces.
  static Sink setSink(Sink sink);
  static void failure(const std::string& message);

  // The folder a relative snapshot path is taken from: the provider's answer when one is set (the tests'
  // output folder), else $QINGLAN_TEST_OUTPUT_DIR, else the current folder. Returns the one it replaces.
  using OutputDirProvider = std::function<std::string()>;
  static OutputDirProvider setOutputDirProvider(OutputDirProvider provider);
  static std::string outputDir();
};

// One failure's words, streamed as into a test framework's failure, reported at the end of the statement:
// `DriverFailure() << "tap: " << reason;`.
class DriverFailure {
 public:
  DriverFailure() = default;
  DriverFailure(const DriverFailure&) = delete;
  DriverFailure& operator=(const DriverFailure&) = delete;
  ~DriverFailure() { DriverReport::failure(words_.str()); }

  template <class T>
  DriverFailure& operator<<(const T& value) {
    words_ << value;
    return *this;
  }

 private:
  std::ostringstream words_;
};

}  // namespace testing
