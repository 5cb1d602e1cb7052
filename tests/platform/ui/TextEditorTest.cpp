/*
 * Exercises caret movement, deletion ranges and caret blinking in TextEditor. The table tests
 * place an anchor and a caret with select(), call move() or ask for a deletion range, and compare
 * the result as a start and a length in UTF-16 units. The same text goes to select() and to the
 * call after it, since offsets only have meaning against that text. The blink test instead runs
 * one editor through a sequence of clock advances, where each step depends on the time already
 * passed.
 */
#include "platform/ui/TextEditor.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"

namespace ui {
namespace {

using Motion = TextEditor::Motion;

// "a😀b": the emoji takes two UTF-16 units, and no caret stands between them.
const std::string kText = "a\U0001F600b";

TEST(TextEditor, TheCaretStepsOverWholeCharactersAndSelectsWithShift) {
  struct Case {
    const char* what;
    // Offsets into kText: 0 is before the a, 1 before the emoji, 3 before the b and 4 the end.
    // Offset 2 falls inside the emoji's surrogate pair.
    std::size_t anchor, caret;
    Motion motion;
    bool extend;
    // Start and length, so the anchor's side is lost: anchor 4 with the caret moved left to 3
    // gives {3, 1}. A length of 0 is a bare caret.
    Range want;
  };
  const Case cases[] = {
      {"right over the emoji", 1, 1, Motion::right, false, {3, 0}},
      {"left over the emoji", 3, 3, Motion::left, false, {1, 0}},
      {"a caret inside the emoji snaps to its start", 2, 2, Motion::right, false, {3, 0}},
      {"left at the start stays", 0, 0, Motion::left, false, {0, 0}},
      {"right at the end stays", 4, 4, Motion::right, false, {4, 0}},
      {"shift right selects the emoji", 1, 1, Motion::right, true, {1, 2}},
      {"shift left from the end selects b", 4, 4, Motion::left, true, {3, 1}},
      {"left collapses a selection onto its start", 1, 4, Motion::left, false, {1, 0}},
      {"right collapses a selection onto its end", 4, 1, Motion::right, false, {4, 0}},
      {"shift home selects back to the start", 3, 3, Motion::home, true, {0, 3}},
      {"end goes past the last character", 0, 0, Motion::end, false, {4, 0}},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    // The anchor comes first and may be the larger offset. The row with 4, 1 covers a backwards
    // selection, which a plain right move must collapse to 4, its far end, not to one past the
    // caret.
    editor.select(c.anchor, c.caret, kText);
    editor.move(c.motion, c.extend, kText);
    EXPECT_EQ(editor.selectedRange(), c.want) << c.what;
  }
}

TEST(TextEditor, BackspaceAndDeleteTakeTheSelectionOrOneWholeCharacter) {
  struct Case {
    const char* what;
    std::size_t anchor, caret;
    // An empty range means there is nothing to delete on that side, as with {0, 0} for backspace
    // at the start. With a selection, both directions give the selection itself.
    Range backward, forward;
  };
  const Case cases[] = {
      {"after the emoji", 3, 3, {1, 2}, {3, 1}},        {"before the emoji", 1, 1, {0, 1}, {1, 2}},
      {"at the start", 0, 0, {0, 0}, {0, 1}},           {"at the end", 4, 4, {3, 1}, {4, 0}},
      {"a selection either way", 3, 0, {0, 3}, {0, 3}},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.select(c.anchor, c.caret, kText);
    EXPECT_EQ(editor.backwardDeletion(kText), c.backward) << c.what;
    EXPECT_EQ(editor.forwardDeletion(kText), c.forward) << c.what;
  }
  TextEditor editor;
  editor.select(1, 3, kText);
  // The replaced range starts at 1 and 5 units went in, so the caret lands at 1 + 5 = 6 with
  // nothing selected.
  editor.didReplace(Range{1, 2}, 5);
  EXPECT_EQ(editor.selectedRange(), (Range{6, 0})) << "the caret goes after what replaced the selection";
}

TEST(TextEditor, TheCaretStepsOverWhatAReaderSeesAsOneCharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t caret;
    Motion motion;
    std::size_t want;
  };
  // "e" with a combining acute accent: 2 units; a flag, two regional indicators: 4; a family joined by
  // zero-width joiners: 8; a thumb with a skin tone: 4.
  const std::string accent = "e\u0301", flag = "\U0001F1E8\U0001F1F3";
  // Three emoji of 2 units each plus two joiners of 1 make the family's 8 units, so after a
  // leading x it spans offsets 1 to 9.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467", thumb = "\U0001F44D\U0001F3FD";
  const Case cases[] = {
      {"right over a letter and its mark", "a" + accent + "b", 1, Motion::right, 3},
      {"left over a letter and its mark", "a" + accent + "b", 3, Motion::left, 1},
      {"a caret between a letter and its mark snaps before the letter", "a" + accent, 2, Motion::right, 3},
      {"right over a flag", flag + "x", 0, Motion::right, 4},
      {"left over a family", "x" + family, 9, Motion::left, 1},
      {"right over a skin tone's thumb", thumb + "x", 0, Motion::right, 4},
      {"chinese steps one character at a time", "青岚", 0, Motion::right, 1},
      {"bytes that are not UTF-8 step one at a time", std::string("a\xff\xfe"), 1, Motion::right, 2},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    // Anchor and caret are equal, so each row starts from a bare caret. In the row starting at 2,
    // between the e and its accent, the caret snaps back to 1 and then steps right to 3.
    editor.select(c.caret, c.caret, c.text);
    editor.move(c.motion, false, c.text);
    EXPECT_EQ(editor.selectedRange(), (Range{c.want, 0})) << c.what;
  }
  TextEditor editor;
  const std::string text = "x" + family;
  editor.select(9, 9, text);
  EXPECT_EQ(editor.backwardDeletion(text), (Range{1, 8})) << "backspace takes the whole family";
}

// The fixture supplies advance(), which moves the clock that blinking depends on; the table tests
// above need no clock.
class TextEditorBlinkTest : public testing::UiTest {};

TEST_F(TextEditorBlinkTest, TheCaretBlinksOnTheClockUntilItIsLeftAloneThenStaysAndWakesNothing) {
  TextEditor editor;
  EXPECT_FALSE(editor.isCaretOn());
  editor.wake();
  EXPECT_TRUE(editor.isCaretOn());
  advance(TextEditor::kBlinkInterval);
  EXPECT_FALSE(editor.isCaretOn()) << "the dark half of the blink";
  advance(TextEditor::kBlinkInterval);
  EXPECT_TRUE(editor.isCaretOn());
  // This leaves the caret in its dark half again, so the check after wake() can only pass if
  // waking shows it immediately.
  advance(TextEditor::kBlinkInterval);
  editor.wake();
  EXPECT_TRUE(editor.isCaretOn()) << "a key shows the caret at once";
  // Three intervals had passed before the second wake(). Counted from the first one, the time
  // would now be two intervals beyond the timeout, so still blinking proves that wake() restarted
  // the count.
  advance(TextEditor::kBlinkTimeout - TextEditor::kBlinkInterval);
  EXPECT_TRUE(editor.isBlinking()) << "the timeout counts from the last key";
  // Now one interval past the timeout since the last wake().
  advance(2 * TextEditor::kBlinkInterval);
  EXPECT_FALSE(editor.isBlinking());
  EXPECT_TRUE(editor.isCaretOn()) << "left alone, the caret stays showing";
  // A negative delay is how the run loop reports that no timer is pending.
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0) << "and no timer is left to wake the loop";
  editor.wake();
  EXPECT_TRUE(editor.isBlinking());
  // Unlike running into the timeout, which leaves the caret showing, sleep() hides it; both leave
  // no timer behind.
  editor.sleep();
  EXPECT_FALSE(editor.isCaretOn());
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0);
}

}  // namespace
}  // namespace ui
