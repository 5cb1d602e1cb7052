#include <gtest/gtest.h>

#include <string>

#include "WindowProgramFixture.h"
#include "support/CommandOutput.h"

namespace {

class WindowDesktopProgramTest : public support::WindowProgramFixture {};

// The desktop ties a window to the installed menu entry, for its icon and name in the task switcher, by
// the window's class; a window without one shows as an unknown program.
TEST_F(WindowDesktopProgramTest, TheWindowsClassIsTheApplicationsIdOfTheMenuEntry) {
  ASSERT_TRUE(openWindow()) << (program_ ? program_->outputSoFar() : "");
  const std::string found =
      support::commandOutput("timeout 20 xdotool search --classname '^org[.]qinglan[.]Qinglan$' 2>/dev/null");
  EXPECT_NE(found.find(window_), std::string::npos)
      << "the window " << window_ << "; of that class: " << found;
  EXPECT_TRUE(expectOnScreen("精选"));
}

}  // namespace
