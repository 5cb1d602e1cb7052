#pragma once

// A case that needs a tool, a display, a keyring or a bus the machine lacks skips, saying why; a CI run
// is a machine made to have them all, so there the same want fails the case instead of hiding it among
// the skips. The only skips a CI run accepts are the privilege cases of RootOnlySkips.h.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace support {

// CI services set CI (most to "true"); "", "0" and "false" read as not set, so a person can say so.
inline bool inCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "0" && value != "false";
}

inline ::testing::TestPartResult::Type missingNeedOutcome() {
  return inCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* missingNeedPrefix() {
  return inCi() ? "CI is set, and a CI run must have what every test needs (scripts/install-deps installs it)"
                : "";
}

}  // namespace support

// Ends the case as GTEST_SKIP does, with `reason` (anything a gtest message takes, `<<` joins included);
// where CI is set it fails it. Like GTEST_SKIP, only in a function that returns nothing.
#define QINGLAN_SKIP_OR_FAIL_IN_CI(reason)                                     \
  return GTEST_MESSAGE_AT_(__FILE__, __LINE__, ::support::missingNeedPrefix(), \
                           ::support::missingNeedOutcome())                    \
         << reason
