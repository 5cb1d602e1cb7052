#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WindowProgramFixture.h"

namespace {

// Editing in the window with real keys and clicks: undo and redo, moving and deleting by words, and a
// double click that selects a word, in the feedback box of the account tab.
class WindowEditingProgramTest : public support::WindowProgramFixture {
 protected:
  // Where the caret stands once `keys` moved it from `was`.
  std::pair<int, int> caretAfter(const std::string& keys, const std::vector<std::pair<int, int>>& was) {
    xdotool("key " + keys);
    std::vector<std::pair<int, int>> now;
    EXPECT_TRUE(within([&] {
      now = pointsOf(control("caret"));
      return now.size() == 1 && now != was;
    })) << control("caret");
    return now.empty() ? std::pair<int, int>{} : now[0];
  }
};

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
  xdotool("mousemove --window " + window_ + " " + std::to_string(inBack.first) + " " +
          std::to_string(inBack.second) + " click --repeat 2 --delay 60 1");
  typeKeys("off");
  ASSERT_TRUE(expectOnScreen("pay! off slowly")) << "the double click selected \"back\"";
}

}  // namespace
