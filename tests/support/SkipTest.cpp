#include "support/Skip.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/RootOnlySkips.h"

namespace {

using ::testing::TestPartResult;

// Sets CI (or takes it away) for one scope, and puts back what the run had.
class ScopedCi {
 public:
  explicit ScopedCi(const char* value) {
    if (const char* had = std::getenv("CI")) had_ = had;
    if (value) {
      ::setenv("CI", value, 1);
    } else {
      ::unsetenv("CI");
    }
  }
  ~ScopedCi() {
    if (had_) {
      ::setenv("CI", had_->c_str(), 1);
    } else {
      ::unsetenv("CI");
    }
  }

 private:
  std::optional<std::string> had_;
};

void missingTool() {
  QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed"
                             << " (case " << 3 << ")");
}
void rootOnly(support::RootOnly which) {
  QINGLAN_SKIP_ROOT_ONLY(which) << ": case 3";
}

// The one result a call reports, caught before it reaches the running case.
template <typename Call>
TestPartResult outcomeOf(Call call) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    call();
  }
  EXPECT_EQ(results.size(), 1);
  return results.size() > 0 ? results.GetTestPartResult(0)
                            : TestPartResult(TestPartResult::kSuccess, "", 0, "nothing reported");
}

struct CiCase {
  const char* ci;  // nullptr: not set
  bool inCi;
};
const CiCase kCiCases[] = {
    {nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"true", true}, {"1", true}, {"yes", true},
};

TEST(Skip, AMissingToolSkipsAndWhereCiIsSetFailsSayingWhy) {
  for (const auto& c : kCiCases) {
    SCOPED_TRACE(c.ci ? c.ci : "<unset>");
    ScopedCi ci(c.ci);
    EXPECT_EQ(support::inCi(), c.inCi);
    const TestPartResult result = outcomeOf(missingTool);
    EXPECT_EQ(result.type(), c.inCi ? TestPartResult::kFatalFailure : TestPartResult::kSkip);
    EXPECT_NE(std::string(result.message()).find("xdotool is not installed (case 3)"), std::string::npos)
        << result.message();
    EXPECT_EQ(std::string(result.message()).find("CI is set") != std::string::npos, c.inCi)
        << result.message();
  }
}

// A root-only case skips where the run lacks its power; where the run has it, the skip hides a fault and
// a CI run fails on it.
TEST(RootOnlySkips, EachRowSkipsForWantOfItsPowerAndFailsInCiWhereTheRunHasIt) {
  const bool root = ::geteuid() == 0;
  for (const auto& row : support::kRootOnlySkips) {
    SCOPED_TRACE(row.why);
    ASSERT_NE(std::string(row.why), "");
    for (const char* value : {static_cast<const char*>(nullptr), "true"}) {
      ScopedCi ci(value);
      const TestPartResult result = outcomeOf([&] { rootOnly(row.which); });
      const bool fails = value != nullptr && row.needsRoot == root;
      EXPECT_EQ(result.type(), fails ? TestPartResult::kFatalFailure : TestPartResult::kSkip)
          << (value ? "CI" : "no CI");
      EXPECT_NE(std::string(result.message()).find(std::string(row.why) + ": case 3"), std::string::npos)
          << result.message();
    }
  }
}

}  // namespace
