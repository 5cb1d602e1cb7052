#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WindowProgramFixture.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"

namespace {

// Editing in the window with real keys and clicks: undo and redo, moving and deleting by words, and a
// double click that selects a word, in the feedback box of the account tab.
class WindowEditingProgramTest : public support::WindowProgramFixture {};

TEST_F(WindowEditingProgramTest, CtrlZUndoesATypingRunCtrlArrowsMoveByWordsAndADoubleClickSelectsAWord) {
  openFeedbackBox();
  if (HasFatalFailure()) return;
  typeKeys("pay back slowly");
  ASSERT_TRUE(expectOnScreen("pay back slowly"));

  // Ctrl+Left goes to the start of the last word, where typing goes in.
  xdotool("key ctrl+Left");
  typeKeys("very ");
  ASSERT_TRUE(expectOnScreen("pay back very slowly"));
  // Each typing run is one step back, and forward again.
  xdotool("key ctrl+z");
  ASSERT_TRUE(expectOnScreen("pay back slowly"));
  xdotool("key ctrl+shift+z");
  ASSERT_TRUE(expectOnScreen("pay back very slowly"));
  xdotool("key ctrl+z ctrl+z");
  ASSERT_TRUE(expectOnScreen("请输入你的宝贵意见")) << "both runs undone, the box is empty";
  xdotool("key ctrl+y");
  ASSERT_TRUE(expectOnScreen("pay back slowly"));

  // Ctrl+Backspace takes the last word; Ctrl+Right after Ctrl+Home goes over the first.
  xdotool("key ctrl+End ctrl+BackSpace");
  typeKeys("fast");
  ASSERT_TRUE(expectOnScreen("pay back fast"));
  xdotool("key ctrl+z ctrl+z");
  ASSERT_TRUE(expectOnScreen("pay back slowly"));
  xdotool("key ctrl+Home ctrl+Right");
  typeKeys("!");
  ASSERT_TRUE(expectOnScreen("pay! back slowly"));

  // A double click inside "back" selects the word, which typing replaces.
  const auto start = caretAfter("ctrl+Home", pointsOf(control("caret")));
  const auto inBack = caretAfter("Right Right Right Right Right Right Right", {start});
  ASSERT_GT(inBack.first, start.first + 20);
  clickAt(inBack, 1, 2);
  typeKeys("off");
  ASSERT_TRUE(expectOnScreen("pay! off slowly")) << "the double click selected \"back\"";
}

// X11's primary selection: a word selected in the box is what another application reads from it, and what
// another application selected is pasted by a middle click at the caret it puts.
TEST_F(WindowEditingProgramTest, ASelectionIsThePrimarySelectionAndAMiddleClickPastesAnothers) {
  openFeedbackBox();
  if (HasFatalFailure()) return;
  typeKeys("pay back slowly");
  ASSERT_TRUE(expectOnScreen("pay back slowly"));
  const auto start = caretAfter("ctrl+Home", pointsOf(control("caret")));
  const auto inBack = caretAfter("Right Right Right Right Right Right", {start});
  const auto end = caretAfter("End", {inBack});
  clickAt(inBack, 1, 2);
  std::string read;
  EXPECT_TRUE(within([&] {
    read = support::commandOutput("/usr/bin/python3 " QINGLAN_PRIMARY_SELECTION " read 2>&1");
    return read == "text back\n";
  })) << read;

  support::ChildProcess other({"/usr/bin/python3", QINGLAN_PRIMARY_SELECTION, "own", " quickly"}, true);
  ASSERT_TRUE(other.waitForText("owned", 60)) << other.outputSoFar();
  // Right of the text's end, on its line: the caret goes after "slowly".
  clickAt(end.first + 30, end.second, 2);
  EXPECT_TRUE(expectOnScreen("pay back slowly quickly"));
  other.write("done\n");
  EXPECT_EQ(other.waitForExit(30), 0);
}

}  // namespace
