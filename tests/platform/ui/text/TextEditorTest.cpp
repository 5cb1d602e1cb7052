/*
 * Drives TextEditor without a window: each test sets a text and a selection, performs moves, edits
 * or undo, and compares the text and selected range that result. Positions are UTF-16 units and a
 * Range is a start and a length, so expected numbers differ from byte offsets once the text is not
 * ASCII. EditClient stands on the other side of the editor, answering whether a change may happen
 * and recording what was asked. Small Op functions act as keystrokes for the undo tables, and for
 * long paragraphs a single Pango analysis of the whole text serves as the reference.
 */
#include "platform/ui/text/TextEditor.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace {

using Motion = TextEditor::Motion;

// "a😀b": the emoji takes two UTF-16 units, and no caret stands between them.
const std::string kText = "a\U0001F600b";

// Units in the text are a = 0, emoji = 1 to 2, b = 3, and 4 is the end. A caret set to 2 first
// snaps to 1, so moving right from it ends at 3 and not at 4.
TEST(TextEditor, TheCaretStepsOverWholeCharactersAndSelectsWithShift) {
  // The anchor stays and the caret moves when extending, but the wanted range is always start and
  // length, whichever end the caret is on: anchor 4 with the caret moved to 3 reads {3, 1}.
  struct Case {
    const char* what;
    std::size_t anchor, caret;
    Motion motion;
    bool extend;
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
    editor.setText(kText);
    editor.select(c.anchor, c.caret);
    editor.move(c.motion, c.extend);
    EXPECT_EQ(editor.selectedRange(), c.want) << c.what;
  }
}

// backwardDeletion and forwardDeletion only report what would be removed. Both are asked of one
// editor in the same state, which works because neither changes the text or the selection.
TEST(TextEditor, BackspaceAndDeleteTakeTheSelectionOrOneWholeCharacter) {
  struct Case {
    const char* what;
    std::size_t anchor, caret;
    Range backward, forward;
  };
  // At the edges of the text the answer is an empty range at the caret, {0, 0} or {4, 0}, and with
  // a selection both directions give that selection.
  const Case cases[] = {
      {"after the emoji", 3, 3, {1, 2}, {3, 1}},        {"before the emoji", 1, 1, {0, 1}, {1, 2}},
      {"at the start", 0, 0, {0, 0}, {0, 1}},           {"at the end", 4, 4, {3, 1}, {4, 0}},
      {"a selection either way", 3, 0, {0, 3}, {0, 3}},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setText(kText);
    editor.select(c.anchor, c.caret);
    EXPECT_EQ(editor.backwardDeletion(), c.backward) << c.what;
    EXPECT_EQ(editor.forwardDeletion(), c.forward) << c.what;
  }
  TextEditor editor;
  editor.setText(kText);
  // Units 1 to 3 are the emoji. Five characters replace it, so the caret lands at 1 + 5 = 6,
  // before the b.
  editor.select(1, 3);
  EXPECT_TRUE(editor.insert("xyzzy"));
  EXPECT_EQ(editor.text(), "axyzzyb");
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
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467", thumb = "\U0001F44D\U0001F3FD";
  // A caret set inside a cluster snaps to the cluster's start before it moves: in "a", "e" and
  // accent, 2 becomes 1 and the step right ends at 3. Bytes that are not UTF-8 count one unit
  // each, so the step from 1 over the first of them ends at 2.
  const Case cases[] = {
      {"right over a letter and its mark", "a" + accent + "b", 1, Motion::right, 3},
      {"left over a letter and its mark", "a" + accent + "b", 3, Motion::left, 1},
      {"a caret between a letter and its mark snaps before the letter", "a" + accent, 2, Motion::right, 3},
      {"right over a flag", flag + "x", 0, Motion::right, 4},
      {"left over a family", "x" + family, 9, Motion::left, 1},
      {"right over a skin tone's thumb", thumb + "x", 0, Motion::right, 4},
      {"chinese steps one character at a time", "青岚", 0, Motion::right, 1},
      {"bytes that are not UTF-8 step one at a time", std::string("a\xff\xfe"), 1, Motion::right, 2},
      {"a line feed is one step", "a\nb", 2, Motion::left, 1},
      {"a carriage return and its line feed are one step", "a\r\nb", 3, Motion::left, 1},
      {"right over a carriage return and its line feed", "a\r\nb", 1, Motion::right, 3},
      {"a caret between them snaps before the pair", "a\r\nb", 2, Motion::right, 3},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setText(c.text);
    editor.select(c.caret, c.caret);
    editor.move(c.motion, false);
    EXPECT_EQ(editor.selectedRange(), (Range{c.want, 0})) << c.what;
  }
  TextEditor editor;
  editor.setText("x" + family);
  EXPECT_EQ(editor.backwardDeletion(), (Range{1, 8})) << "backspace takes the whole family";
}

// A client that refuses what its rule says, and counts the questions and the changes.
class EditClient : public TextEditor::Client {
 public:
  // The question is recorded before it is answered, so refused changes are in the list too.
  bool editorShouldReplace(Range range, const std::string& text) override {
    asked.push_back({range, text});
    // An unset rule refuses nothing, so assigning nullptr to refuses makes the client accept
    // everything again.
    return !refuses || !refuses(range, text);
  }
  void editorDidChange() override { ++changes; }
  std::function<bool(Range, const std::string&)> refuses;
  std::vector<std::pair<Range, std::string>> asked;
  int changes = 0;
};

using Op = std::function<void(TextEditor&)>;
// One insert per UTF-8 sequence, as separate key presses would arrive: two Chinese characters make
// two inserts of three bytes each. Inserting the whole string in one call would not exercise the
// joining of a typing run.
Op type(const std::string& characters) {
  return [characters](TextEditor& e) {
    for (std::size_t i = 0; i < characters.size();) {
      const std::size_t n = utf8CharacterLength(characters, i);
      e.insert(characters.substr(i, n));
      i += n;
    }
  };
}
// A paste goes through replace and not insert. That difference is what keeps even a one-character
// paste out of the typing run before it.
Op paste(const std::string& text) {
  return [text](TextEditor& e) { e.replace(e.selectedRange(), text); };
}
// Moving the caret changes no text but ends the current run, so tables use this to separate steps.
Op left() {
  return [](TextEditor& e) { e.move(TextEditor::Motion::left, false); };
}
// With a selection, the first deletion takes all of it and counts as a cut, not as part of a
// Backspace run.
Op backspaces(int n) {
  return [n](TextEditor& e) {
    for (int i = 0; i < n; ++i) e.deleteBackward();
  };
}
Op deletes(int n) {
  return [n](TextEditor& e) {
    for (int i = 0; i < n; ++i) e.deleteForward();
  };
}
Op selectRange(std::size_t from, std::size_t to) {
  // The bounds are captured by value because the function is stored in a table and runs after
  // selectRange has returned.
  return [=](TextEditor& e) { e.select(from, to); };
}

TEST(TextEditorUndo, TypingRunsAreOneStepAndEveryOtherChangeIsAStepOfItsOwn) {
  // The undone texts are listed newest first. For typing ab, pasting xyz and typing c, the text
  // goes from abxyzc to abxyz, then ab, then empty: three steps, as the paste splits the typing
  // into two runs.
  struct Case {
    const char* what;
    std::string start;
    std::vector<Op> ops;
    std::string after;
    // The text after each undo, until there is nothing left to undo.
    std::vector<std::string> undone;
  };
  const Case cases[] = {
      {"a typing run is one step", "", {type("abc")}, "abc", {""}},
      {"a caret move starts a new run", "", {type("ab"), left(), type("c")}, "acb", {"ab", ""}},
      {"a delete after typing is a step of its own", "", {type("abc"), backspaces(1)}, "ab", {"abc", ""}},
      {"a run of Backspace is one step", "abcd", {backspaces(3)}, "a", {"abcd"}},
      {"a run of Delete is one step", "abcd", {selectRange(0, 0), deletes(2)}, "cd", {"abcd"}},
      {"Delete after Backspace is a new step",
       "abcd",
       {backspaces(1), left(), deletes(1)},
       "ab",
       {"abc", "abcd"}},
      {"a paste is a step of its own",
       "",
       {type("ab"), paste("xyz"), type("c")},
       "abxyzc",
       {"abxyz", "ab", ""}},
      {"a one-character paste too", "", {type("ab"), paste("x")}, "abx", {"ab", ""}},
      {"typing over a selection is one step with what follows",
       "hello",
       {selectRange(1, 4), type("ip")},
       "hipo",
       {"hello"}},
      {"a cut (a selection removed) is a step of its own",
       "hello",
       {selectRange(0, 2), backspaces(1), type("x")},
       "xllo",
       {"llo", "hello"}},
      {"chinese typing runs too", "", {type("青岚")}, "青岚", {""}},
  };
  for (const auto& c : cases) {
    // The editor keeps the client's pointer, so the client is declared first and outlives it.
    EditClient client;
    TextEditor editor(&client);
    // Setting the text leaves no history, so undo stops at the start text, and it puts the caret
    // at the end, which is why Backspace on "abcd" begins with d.
    editor.setText(c.start);
    for (const auto& op : c.ops) op(editor);
    EXPECT_EQ(editor.text(), c.after) << c.what;
    std::vector<std::string> undone;
    while (editor.undo()) undone.push_back(editor.text());
    EXPECT_EQ(undone, c.undone) << c.what;
    // Everything done again, in order, and nothing more.
    std::vector<std::string> redone;
    while (editor.redo()) redone.push_back(editor.text());
    // This has to stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(redone.empty()) << c.what;
    EXPECT_EQ(redone.back(), c.after) << c.what;
    EXPECT_EQ(redone.size(), undone.size()) << c.what;
  }
}

// A step records a change that took place, so a refused or fully cut change must neither add an
// empty step nor split the run around it.
TEST(TextEditorUndo, ARefusedChangeIsNoStepAndUndoAsksTheClientAsEveryChangeDoes) {
  EditClient client;
  TextEditor editor(&client);
  // Only the exclamation mark is refused. The undo below asks with an empty text, which this rule
  // lets through.
  client.refuses = [](Range, const std::string& text) { return text == "!"; };
  type("a!b")(editor);
  EXPECT_EQ(editor.text(), "ab");
  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(editor.text(), "") << "the refused key left the run as it was";
  EXPECT_FALSE(editor.undo());

  // Cut by the bound to nothing: no change, no step.
  editor.setText("");
  // With room for three units, the fourth letter and the whole paste are cut to nothing. A single
  // undo then removes "abc", which shows that neither left a step.
  editor.setMaximumLength(3);
  type("abcd")(editor);
  paste("xyz")(editor);
  EXPECT_EQ(editor.text(), "abc");
  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(editor.text(), "");
  EXPECT_FALSE(editor.undo());
  ASSERT_TRUE(editor.redo());
  EXPECT_EQ(editor.text(), "abc");

  // Undo is a change like any other: the client is asked, with the range it replaces.
  client.asked.clear();
  client.refuses = [](Range, const std::string&) { return true; };
  EXPECT_FALSE(editor.undo());
  EXPECT_EQ(editor.text(), "abc") << "refused, the undo changes nothing";
  ASSERT_EQ(client.asked.size(), 1u);
  // Undoing the insertion of "abc" is asked as replacing units 0 to 3 with nothing.
  EXPECT_EQ(client.asked[0], (std::pair<Range, std::string>{Range{0, 3}, ""}));
  // Lifting the rule lets the same undo succeed, so a refusal must leave the step on the history
  // and not consume it.
  client.refuses = nullptr;
  const int changes = client.changes;
  EXPECT_TRUE(editor.undo()) << "and the step is still there to undo";
  EXPECT_EQ(client.changes, changes + 1) << "the client hears of it";
}

// The steps trace one replacement: "ell" is selected in "hello", typing x gives "hxo" with the
// caret at 2, and undo brings back both the text and the selection {1, 3}. Redo leaves the caret
// after the x instead of selecting it.
TEST(TextEditorUndo, UndoRestoresTheSelectionANewChangeDropsRedoAndTextSetFromCodeClearsAll) {
  EditClient client;
  TextEditor editor(&client);
  editor.setText("hello");
  editor.select(1, 4);
  type("x")(editor);
  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(editor.text(), "hello");
  EXPECT_EQ(editor.selectedRange(), (Range{1, 3})) << "what was selected is selected again";
  ASSERT_TRUE(editor.redo());
  EXPECT_EQ(editor.text(), "hxo");
  EXPECT_EQ(editor.selectedRange(), (Range{2, 0}));
  ASSERT_TRUE(editor.undo());
  // The undo has selected "ell" again, so this y replaces it. The undone x can no longer be
  // redone, since the text it applied to has changed.
  type("y")(editor);
  EXPECT_FALSE(editor.redo()) << "a new change leaves nothing to redo";
  // A composition is started first so that setText has something to end, besides the step left by
  // the y.
  editor.setMarkedText("ni");
  editor.setText("138");
  EXPECT_FALSE(editor.canUndo()) << "text set from code has no history";
  EXPECT_EQ(editor.markedText(), "") << "nor what was being composed";
  EXPECT_EQ(editor.selectedRange(), (Range{3, 0}));
}

TEST(TextEditorUndo, TheHistoryKeepsAtMostItsStepsAndItsBytesDroppingTheOldest) {
  TextEditor editor;
  // Fifty steps more than the limit are made, one x each. The oldest fifty are dropped, so undoing
  // everything kept still leaves fifty characters that can no longer be undone.
  for (std::size_t i = 0; i < TextEditor::kUndoLimit + 50; ++i) {
    editor.insert("x");
    editor.select(editor.caret(), editor.caret());  // a click between keys: a step each
  }
  std::size_t steps = 0;
  while (editor.undo()) ++steps;
  EXPECT_EQ(steps, TextEditor::kUndoLimit);
  EXPECT_EQ(editor.text(), std::string(50, 'x'));

  // Each paste is about two fifths of the byte bound: two make four fifths and fit, three make six
  // fifths and push the oldest out. With a bound of 1000 bytes that would be 400, 800 and 1200.
  const std::string large(TextEditor::kUndoBytes / 5 * 2, 'y');
  editor.setText("");
  for (int i = 0; i < 3; ++i) paste(large)(editor);
  steps = 0;
  while (editor.undo()) ++steps;
  EXPECT_EQ(steps, 2u) << "two pastes fit in the bound, three do not";
  editor.setText("");
  // A single change of six fifths exceeds the bound by itself, so trimming must stop before it
  // removes the newest step.
  paste(large + large + large)(editor);
  EXPECT_TRUE(editor.undo()) << "the last change is always kept, however large";
}

// Right goes to the next word end after the caret and left to the previous word start before it,
// so blanks and punctuation are crossed together with a word. Where no such word is left, the move
// goes to the end or start of the text.
TEST(TextEditorWords, WordKeysMoveAndDeleteByPangosWordsLatinAndChinese) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t caret;
    Motion motion;
    std::size_t want;
  };
  // The words span units 0 to 5, 6 to 11 and 13 to 16, which is also the text's end. From 11 the
  // next word end is therefore 16, past the comma and the blank.
  const std::string latin = "hello world, foo";
  // Pango takes a run of Chinese characters as one word; the full stop ends it.
  const std::string chinese = "我们喜欢青岚。你好";
  const Case cases[] = {
      {"right to the end of the word", latin, 0, Motion::wordRight, 5},
      {"right over the blank to the next word's end", latin, 5, Motion::wordRight, 11},
      {"right over the punctuation", latin, 11, Motion::wordRight, 16},
      {"right at the end stays", latin, 16, Motion::wordRight, 16},
      {"left to the start of the word", latin, 16, Motion::wordLeft, 13},
      {"left from inside a word", latin, 8, Motion::wordLeft, 6},
      {"left over the blank", latin, 6, Motion::wordLeft, 0},
      {"left at the start stays", latin, 0, Motion::wordLeft, 0},
      {"right over a chinese word", chinese, 0, Motion::wordRight, 6},
      {"right over the full stop to the next", chinese, 6, Motion::wordRight, 9},
      {"left over a chinese word", chinese, 9, Motion::wordLeft, 7},
      {"left from inside a chinese word", chinese, 3, Motion::wordLeft, 0},
      {"right across a line break", "ab\ncd", 2, Motion::wordRight, 5},
      {"left across a line break", "ab\ncd", 3, Motion::wordLeft, 0},
      {"right past the last word: the end", "ab, ", 2, Motion::wordRight, 4},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setText(c.text);
    editor.select(c.caret, c.caret);
    editor.move(c.motion, false);
    EXPECT_EQ(editor.selectedRange(), (Range{c.want, 0})) << c.what;
  }

  TextEditor editor;
  editor.setText(latin);
  editor.select(8, 8);
  // The anchor stays at 8 inside "world" while the caret goes to 11, giving a selection of length
  // 3.
  EXPECT_TRUE(editor.move(Motion::wordRight, true));
  EXPECT_EQ(editor.selectedRange(), (Range{8, 3})) << "shift selects to the word's end";

  // A word deletion covers what the matching word move would cross: from 8 back to 6 removes "wo"
  // and leaves "hello rld", and from 5 on to 11 removes the blank and "world". An existing
  // selection is taken instead and no word is looked up.
  struct Deletion {
    const char* what;
    std::string text;
    std::size_t anchor, caret;
    bool backward;
    std::string want;
  };
  const Deletion deletions[] = {
      {"ctrl+backspace takes the word before", latin, 16, 16, true, "hello world, "},
      {"from inside a word, its start", latin, 8, 8, true, "hello rld, foo"},
      {"ctrl+delete takes the word after with its blank", latin, 5, 5, false, "hello, foo"},
      {"a chinese word", chinese, 6, 6, true, "。你好"},
      {"a selection, whatever the words", latin, 1, 3, true, "hlo world, foo"},
  };
  for (const auto& d : deletions) {
    EditClient client;
    TextEditor e(&client);
    e.setText(d.text);
    e.select(d.anchor, d.caret);
    EXPECT_TRUE(d.backward ? e.deleteWordBackward() : e.deleteWordForward()) << d.what;
    EXPECT_EQ(e.text(), d.want) << d.what;
    // Word deletions have to pass through the same question to the client as typing does, or a
    // client could not refuse them.
    ASSERT_FALSE(client.asked.empty()) << d.what << ": asked as every change is";
    EXPECT_TRUE(e.undo()) << d.what;
    EXPECT_EQ(e.text(), d.text) << d.what << ": one step";
  }
}

// The line feed at unit 11 ends the first line, the second runs from 12 to 21, and after its break
// the empty last line begins at 22. A selected line leaves its break out.
TEST(TextEditorWords, ADoubleClickSelectsTheWordAndATripleClickTheLine) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t at;
    bool line;
    Range want;
  };
  const std::string text = "hello world\n我们喜欢青岚。你好\n";
  // On a boundary the word that touches the position wins, before or after it. Between two blanks
  // just one blank is selected, {2, 1}, and on an empty line nothing is.
  const Case cases[] = {
      {"inside a word", text, 2, false, {0, 5}},
      {"at a word's end", text, 5, false, {0, 5}},
      {"at a word's start", text, 6, false, {6, 5}},
      {"a chinese word", text, 14, false, {12, 6}},
      {"at a chinese word's end, before the full stop", text, 18, false, {12, 6}},
      {"a blank between words", "a  b", 2, false, {2, 1}},
      {"at a line's end, the word before", text, 11, false, {6, 5}},
      {"a blank line: nothing", "a\n\nb", 2, false, {2, 0}},
      {"the line of the first", text, 3, true, {0, 11}},
      {"the line without its break", text, 14, true, {12, 9}},
      {"the empty last line", text, 22, true, {22, 0}},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setText(c.text);
    c.line ? editor.selectLineAt(c.at) : editor.selectWordAt(c.at);
    EXPECT_EQ(editor.selectedRange(), c.want) << c.what;
  }
}

// A bound cuts what comes in between characters as a reader sees them: never half a flag or a joined
// emoji, whose parts would show as other characters.
TEST(TextEditor, TheLengthBoundNeverSplitsAFlagOrAJoinedEmoji) {
  const std::string flag = "\U0001F1E8\U0001F1F3";                          // 4 units
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
  // The room is counted in UTF-16 units. With 3 left, the x takes one and the flag needs 4 where 2
  // remain, so the flag is dropped whole and the text stays one short of its... bound by 2 units.
  struct Case {
    const char* what;
    std::size_t room;
    std::string typed;
    std::string want;
  };
  const Case cases[] = {
      {"a flag with room for half of it", 2, flag, ""},
      {"a letter and a flag with room for the letter and half", 3, "x" + flag, "x"},
      {"two flags with room for one and a half", 6, flag + flag, flag},
      {"a family with room for all but its last person", 7, family, ""},
      {"a family with room for it", 8, family, family},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setMaximumLength(10);
    // Filling the text up to 10 minus the room leaves just that much space, and the caret at the
    // end makes the replacement below an append.
    editor.setText(std::string(10 - c.room, 'a'));
    editor.replace(editor.selectedRange(), c.typed);
    EXPECT_EQ(editor.text(), std::string(10 - c.room, 'a') + c.want) << c.what;
    // utf16Prefix cuts the typed text by itself to the same result, so the editor's bound and the
    // helper have to agree on where a cut may fall.
    EXPECT_EQ(utf16Prefix(c.typed, c.room), c.want) << c.what;
  }
}

// What an input method composes belongs to the text as it was: any change through the model ends it.
TEST(TextEditor, EveryChangeOfTheTextEndsTheComposition) {
  // Each function returns whether the change took place. That is checked first, since a change
  // that did nothing would prove nothing about the composition.
  struct Case {
    const char* what;
    std::function<bool(TextEditor&)> change;
  };
  const Case cases[] = {
      {"typing", [](TextEditor& e) { return e.insert("x"); }},
      {"a paste over the selection", [](TextEditor& e) { return e.replace(e.selectedRange(), "粘贴"); }},
      {"a cut", [](TextEditor& e) { return e.deleteBackward(); }},
      {"Delete", [](TextEditor& e) { return e.deleteForward(); }},
      {"a word deleted", [](TextEditor& e) { return e.deleteWordBackward(); }},
      {"undo", [](TextEditor& e) { return e.undo(); }},
  };
  for (const auto& c : cases) {
    TextEditor editor;
    editor.setText("青岚 text");
    // The insertion gives the undo case a step to undo, and the selection after it gives the
    // deletions something to remove. The composition is set last, so the change under test is the
    // one call between it and the check.
    editor.insert("!");
    editor.select(1, 3);
    editor.setMarkedText("ni");
    EXPECT_TRUE(c.change(editor)) << c.what;
    EXPECT_EQ(editor.markedText(), "") << c.what;
  }
}

// In one paragraph far longer than the part of it a question analyses, carets and words are where an
// analysis of the whole paragraph puts them, across the parts' edges too.
// The whole paragraph analysed at once: each position's UTF-16 unit and its attributes.
std::pair<std::vector<std::size_t>, std::vector<PangoLogAttr>> analysedWhole(const std::string& text) {
  const auto chars = static_cast<std::size_t>(g_utf8_strlen(text.data(), -1));
  // Pango fills one attribute per character and one more for the position after the last, so the
  // array needs the character count plus one.
  std::vector<PangoLogAttr> attrs(chars + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_from_string("zh-cn"),
                      attrs.data(), static_cast<int>(attrs.size()));
  // The list starts with 0 and gains one entry per character, so it is as long as the attributes
  // and index i means the same boundary in both. For "a", an emoji and "b" it holds 0, 1, 3 and 4.
  std::vector<std::size_t> units{0};
  for (std::size_t byte = 0; byte < text.size();) {
    const std::size_t n = utf8CharacterLength(text, byte);
    units.push_back(units.back() + (n == 4 ? 2 : 1));
    byte += n;
  }
  return {units, attrs};
}

TEST(TextEditorWords, InAVeryLongParagraphCaretsAndWordsAreThoseOfTheWholeParagraph) {
  std::string text;
  const char* const pieces[] = {"lending ",
                                "e\xCC\x81\xCC\xA3t\xC3\xA9 ",
                                "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3",
                                "借款人的还款",
                                "QmFzZTY0IHRva2Vu",
                                ", ",
                                "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "};
  // The order shifts after each round of seven: the first round takes the pieces 0, 5, 3, 1, 6, 4,
  // 2 and the next begins with 1. Different pieces therefore meet at different places, and the
  // text ends just past 6000 units without a line break.
  for (int i = 0; utf16Length(text) < 6000; ++i) text += pieces[(i * 5 + i / 7) % 7];
  // Named, not bound as a pair: clang 14's lambdas cannot capture structured bindings.
  const auto whole = analysedWhole(text);
  const auto& units = whole.first;
  const auto& attrs = whole.second;
  // Finds the first flagged boundary strictly past the unit, or the text's end if there is none,
  // as the function under test should answer.
  const auto after = [&](std::size_t unit, auto flag) {
    for (std::size_t i = 0; i < units.size(); ++i)
      if (units[i] > unit && flag(attrs[i])) return units[i];
    return units.back();
  };
  const auto before = [&](std::size_t unit, auto flag) {
    // The index is compared before it is decremented, so the loop ends after index 0 without the
    // unsigned counter wrapping inside it.
    for (std::size_t i = units.size(); i-- > 0;)
      if (units[i] < unit && flag(attrs[i])) return units[i];
    return std::size_t{0};
  };
  const auto cursor = [](const PangoLogAttr& a) { return a.is_cursor_position != 0; };
  const auto wordStart = [](const PangoLogAttr& a) { return a.is_word_start != 0; };
  const auto wordEnd = [](const PangoLogAttr& a) { return a.is_word_end != 0; };
  // Every eleventh boundary is sampled, which keeps the linear searches affordable. Boundaries
  // inside a cluster are skipped, because no caret stands there to start from.
  for (std::size_t i = 0; i < units.size(); i += 11) {
    if (!attrs[i].is_cursor_position) continue;
    const std::size_t unit = units[i];
    EXPECT_EQ(nextCaretPosition(text, unit), after(unit, cursor)) << unit;
    EXPECT_EQ(previousCaretPosition(text, unit), before(unit, cursor)) << unit;
    EXPECT_EQ(nextWordEnd(text, unit), after(unit, wordEnd)) << unit;
    EXPECT_EQ(previousWordStart(text, unit), before(unit, wordStart)) << unit;
  }
}

// A selection reuses the paragraph analysed last while the text stays: where it lands must still be where
// the whole paragraph's analysis puts it, near the ends of the part analysed too.
TEST(TextEditorWords, SelectionsReuseTheLastAnalysisAndLandWhereTheWholeParagraphSays) {
  std::string text;
  const char* const pieces[] = {"lending ", "e\xCC\x81\xCC\xA3t\xC3\xA9 ", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3",
                                "借款人的还款", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "};
  for (int i = 0; utf16Length(text) < 6000; ++i) text += pieces[(i * 3 + i / 5) % 5];
  const auto whole = analysedWhole(text);
  const auto& units = whole.first;
  const auto& attrs = whole.second;
  // A selection set inside a cluster snaps back to its start, so the expected caret is the last
  // cursor position not past the unit. Units are in ascending order, which lets the loop stop
  // early.
  const auto atOrBefore = [&](std::size_t unit) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < units.size() && units[i] <= unit; ++i)
      if (attrs[i].is_cursor_position) at = units[i];
    return at;
  };
  TextEditor editor;
  editor.setText(text);
  // The counter keeps growing, so the test compares differences and not its absolute value.
  const std::size_t before = editor.paragraphsAnalysed();
  std::size_t selections = 0;
  // Forwards and back over the whole paragraph, one unit at a time: every position of every part.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < units.back(); ++k) {
      // The first pass runs from 0 to just before the end, the second from the end down to 1.
      // Coming from both directions matters because a reused part is entered from either edge.
      const std::size_t unit = pass == 0 ? k : units.back() - k;
      editor.select(unit, unit);
      ++selections;
      // Stopping at the first mismatch avoids thousands of repeated failures.
      ASSERT_EQ(editor.caret(), atOrBefore(unit)) << unit;
    }
  }
  // Two passes over at least 6000 units make at least 12000 selections, so analysing once per
  // selection would fail by a wide margin.
  EXPECT_LT(editor.paragraphsAnalysed() - before, selections / 100) << "a part answers many selections";
  // A change of the text forgets what was analysed of it.
  editor.select(3000, 3000);
  editor.replace(Range{0, 0}, "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3");
  // The count is read after the replacement, so any analysis done by the edit itself is not
  // charged to the selection that follows.
  const std::size_t analysed = editor.paragraphsAnalysed();
  editor.select(3001, 3001);
  EXPECT_EQ(editor.paragraphsAnalysed(), analysed + 1);
  // The inserted flag is 4 units long, so new position 3001 was 2997 before. The old analysis
  // still serves as reference once shifted by 4, because the text begins with a Latin letter that
  // does not join the flag.
  EXPECT_EQ(editor.caret(), atOrBefore(2997) + 4);
}

}  // namespace
}  // namespace ui
