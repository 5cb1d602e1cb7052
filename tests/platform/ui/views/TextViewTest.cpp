#include "platform/ui/views/TextView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"

namespace ui {
namespace {

// A feedback box with a placeholder label, as screens subclass the text view.
class PlaceholderTextView : public TextView {
 public:
  explicit PlaceholderTextView(Rect frame) : TextView(frame) {
    placeholder = Label::create(Rect(5, 8, 200, 20));
    placeholder->setText("请输入您的意见");
    addSubview(placeholder);
  }
  std::shared_ptr<Label> placeholder;

 protected:
  void textDidChange() override { placeholder->setHidden(!text().empty()); }
};

class NoReturn : public TextViewDelegate {
 public:
  bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<TextView>& tv, Range,
                                                      const std::string& text) override {
    if (text == "\n") {
      tv->resignFirstResponder();
      return false;
    }
    return true;
  }
  void textViewDidChange(const std::shared_ptr<TextView>& tv) override { changes.push_back(tv->text()); }
  std::vector<std::string> changes;
};

class TextViewTest : public testing::UiTest {};

TEST_F(TextViewTest, TypingAsksTheDelegateAndThePlaceholderFollowsTheText) {
  auto box = std::make_shared<PlaceholderTextView>(Rect(10, 10, 300, 120));
  root_->addSubview(box);
  auto delegate = std::make_shared<NoReturn>();
  box->setDelegate(delegate);
  int notified = 0;
  auto observer = base::NotificationCenter::defaultCenter().observe(
      "UITextViewTextDidChangeNotification", [&](const base::Notification&) { ++notified; });

  EXPECT_FALSE(box->placeholder->isHidden());
  sendTap(root_, {100, 100});
  ASSERT_TRUE(box->isFirstResponder());
  box->insertText("好\n");
  EXPECT_EQ(box->text(), "好");
  EXPECT_FALSE(box->isFirstResponder());  // the return key closed the keyboard
  EXPECT_TRUE(box->placeholder->isHidden());
  EXPECT_EQ(delegate->changes, (std::vector<std::string>{"好"}));
  EXPECT_EQ(notified, 1);
  box->setText("");  // in code: the hook runs, the delegate hears nothing
  EXPECT_FALSE(box->placeholder->isHidden());
  EXPECT_EQ(delegate->changes.size(), 1u);
}

TEST_F(TextViewTest, ReadOnlyTextNeverTakesTheKeyboardAndLongTextGrowsTheContent) {
  auto view = TextView::create(Rect(0, 0, 200, 60));
  root_->addSubview(view);
  view->setEditable(false);
  sendTap(root_, {50, 30});
  EXPECT_FALSE(view->isFirstResponder());
  view->setFont(Font::systemFontOfSize(14));
  view->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
  EXPECT_GT(view->contentSize().height, 60);
  EXPECT_EQ(view->textRect().origin, (Point{5, 8}));
}

TEST_F(TextViewTest, TypingBeyondTheBottomKeepsTheEndInView) {
  auto view = TextView::create(Rect(0, 0, 200, 60));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(view->insertText("一二三"));
  EXPECT_EQ(view->contentOffset().y, 0) << "a short text stays where it starts";
  for (int line = 0; line < 6; ++line) EXPECT_TRUE(view->insertText("\n四五六"));
  ASSERT_GT(view->contentSize().height, 60);
  EXPECT_DOUBLE_EQ(view->contentOffset().y, view->contentSize().height - 60) << "the last line shows";
}

// The feedback box edits where the caret is: a tap in its text puts the caret there, typing and
// deleting act at it with the real range, and the caret stays in view when it goes to the top.
TEST_F(TextViewTest, EditingActsAtTheCaretWhichATapPlacesAndTheViewKeepsInSight) {
  auto view = TextView::create(Rect(0, 0, 200, 60));
  root_->addSubview(view);
  auto delegate = std::make_shared<NoReturn>();
  view->setDelegate(delegate);
  view->setFont(Font::systemFontOfSize(14));
  view->setText("slow payouts");
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  EXPECT_EQ(view->selectedRange(), (Range{12, 0})) << "editing begins at the end";
  // Where the caret would stand after "slow", a tap puts it.
  view->setSelectedRange(Range{4, 0});
  const Point afterSlow = view->caretRect().center();
  view->setSelectedRange(Range{0, 0});
  advance(1);  // not a double tap
  sendTap(root_, afterSlow);
  EXPECT_EQ(view->selectedRange(), (Range{4, 0}));
  EXPECT_TRUE(view->insertText("er"));
  EXPECT_EQ(view->text(), "slower payouts");
  EXPECT_TRUE(view->moveCaret(TextEditor::Motion::left, true));
  EXPECT_TRUE(view->deleteBackward());
  EXPECT_EQ(view->text(), "slowe payouts");
  EXPECT_TRUE(view->deleteForward());
  EXPECT_EQ(delegate->changes.back(), "slowepayouts");
  view->setMarkedText("kuai");
  EXPECT_EQ(view->textStyle().text.string(), "slowekuaipayouts") << "composing shows at the caret";
  EXPECT_EQ(view->text(), "slowepayouts");
  EXPECT_FALSE(view->markedTextRects().empty());
  view->setMarkedText("");
  // Without the box's own return key rule, the lines run past the bottom.
  view->setDelegate(std::weak_ptr<TextViewDelegate>());
  for (int line = 0; line < 8; ++line) EXPECT_TRUE(view->insertText("\n四五六"));
  ASSERT_GT(view->contentOffset().y, 0) << "the caret went below the bottom and the view followed";
  EXPECT_TRUE(view->moveCaret(TextEditor::Motion::textStart));
  EXPECT_EQ(view->contentOffset().y, 0) << "back at the top with the caret";
  EXPECT_TRUE(view->moveCaret(TextEditor::Motion::textEnd));
  const Rect caret = view->caretRect();
  EXPECT_GE(caret.minY(), view->contentOffset().y);
  EXPECT_LE(caret.maxY(), view->contentOffset().y + view->bounds().height());
}

// Three lines: "first line" and "second" end at hard breaks, the long third wraps at the view's width.
TEST_F(TextViewTest, HomeEndUpAndDownFollowTheLinesAsTheyAreLaidOut) {
  auto view = TextView::create(Rect(0, 0, 120, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  const std::string text = "first line\nsecond\nwords that wrap onto more lines";
  view->setText(text);
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  const auto unitOf = [&](const std::string& part) { return utf16Length(text.substr(0, text.find(part))); };
  using Motion = TextEditor::Motion;
  struct Case {
    const char* what;
    std::size_t from;
    Motion motion;
    std::size_t want;
  };
  const std::size_t second = unitOf("second"), third = unitOf("words");
  // Where the third paragraph's first laid-out line ends: before the break's space.
  view->setSelectedRange(Range{third, 0});
  const double firstWrappedY = view->caretRect().midY();
  std::size_t wrapAt = third;
  while (wrapAt < text.size()) {
    view->setSelectedRange(Range{wrapAt + 1, 0});
    if (view->caretRect().midY() > firstWrappedY + 1) break;
    ++wrapAt;
  }
  ASSERT_LT(wrapAt, text.size() - 1) << "the third paragraph wraps at 120 points";
  const Case cases[] = {
      {"home in the first line goes to its start", 3, Motion::home, 0},
      {"end in the first line stops before its break", 3, Motion::end, second - 1},
      {"home in the second line goes to its start, not the text's", second + 3, Motion::home, second},
      {"end in a wrapped line goes after its last character", third + 2, Motion::end, wrapAt + 1},
      {"home in the line a wrap began goes to the wrap", wrapAt + 3, Motion::home, wrapAt + 1},
      {"down from the first line's start goes to the second's", 0, Motion::down, second},
      {"up from the second line's start goes to the first's", second, Motion::up, 0},
      {"up from the first line goes to the text's start", 4, Motion::up, 0},
      {"down from the last line goes to the text's end", utf16Length(text) - 2, Motion::down,
       utf16Length(text)},
      {"ctrl+end goes to the text's end", 0, Motion::textEnd, utf16Length(text)},
  };
  for (const auto& c : cases) {
    view->setSelectedRange(Range{c.from, 0});
    view->moveCaret(c.motion);
    EXPECT_EQ(view->selectedRange(), (Range{c.want, 0})) << c.what;
  }
  view->setSelectedRange(Range{second, 0});
  EXPECT_TRUE(view->moveCaret(Motion::end, true));
  EXPECT_EQ(view->selectedRange(), (Range{second, 6})) << "shift+end selects the rest of the line";

  // At a wrap the end of one line is the start of the next: End leaves the caret on its own line, where
  // Home and Up still act, and Shift+End takes the line's last character too.
  view->setSelectedRange(Range{third + 2, 0});
  ASSERT_TRUE(view->moveCaret(Motion::end));
  EXPECT_TRUE(view->editor().isCaretTrailing());
  EXPECT_NEAR(view->caretRect().midY(), firstWrappedY, 1) << "the caret shows at the end of its line";
  EXPECT_TRUE(view->moveCaret(Motion::home));
  EXPECT_EQ(view->selectedRange(), (Range{third, 0})) << "home from there: the same line's start";
  view->setSelectedRange(Range{third + 2, 0});
  view->moveCaret(Motion::end);
  EXPECT_TRUE(view->moveCaret(Motion::up));
  EXPECT_LT(view->selectedRange().location, third) << "up from there: the line above";
  view->setSelectedRange(Range{third, 0});
  EXPECT_TRUE(view->moveCaret(Motion::end, true));
  EXPECT_EQ(view->copyableText(), text.substr(third, wrapAt + 1 - third)) << "shift+end to the true end";
  EXPECT_TRUE(view->moveCaret(Motion::right));
  EXPECT_FALSE(view->editor().isCaretTrailing()) << "any other move leaves the line's end";
}

// Up and Down land between characters as a reader sees them, from every place of a line of flags and
// joined emoji onto another: never inside one, whose halves would be typed apart.
TEST_F(TextViewTest, UpAndDownNeverLandInsideAFlagOrAJoinedEmoji) {
  auto view = TextView::create(Rect(0, 0, 300, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  const std::string flag = "\U0001F1E8\U0001F1F3";
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string text = "a" + flag + family + flag + "b\n" + family + flag + "x" + family + flag + "\nab";
  view->setText(text);
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  using Motion = TextEditor::Motion;
  const auto isBetweenCharacters = [&](std::size_t unit) {
    return unit == 0 || nextCaretPosition(text, previousCaretPosition(text, unit)) == unit;
  };
  const std::size_t secondLine = utf16Length(text.substr(0, text.find('\n') + 1));
  for (std::size_t from = 0; from < secondLine; from = nextCaretPosition(text, from)) {
    for (Motion motion : {Motion::down, Motion::up}) {
      const std::size_t start = motion == Motion::down ? from : from + secondLine;
      view->setSelectedRange(Range{std::min(start, utf16Length(text)), 0});
      view->moveCaret(motion);
      EXPECT_TRUE(isBetweenCharacters(view->selectedRange().location))
          << "from " << start << (motion == Motion::down ? " down" : " up") << " to "
          << view->selectedRange().location;
    }
  }
}

// Up and Down keep the place across they started from through a short line on the way, as desktop and
// phone text inputs do; any other move or a change starts from the caret again.
TEST_F(TextViewTest, UpAndDownKeepTheirPlaceAcrossThroughAShortLine) {
  auto view = TextView::create(Rect(0, 0, 300, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  const std::string text = "a long first line here\nab\nanother long line here";
  view->setText(text);
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  using Motion = TextEditor::Motion;
  const std::size_t third = utf16Length(text.substr(0, text.find("another")));
  view->setSelectedRange(Range{15, 0});
  const double across = view->caretRect().x();
  ASSERT_TRUE(view->moveCaret(Motion::down));
  EXPECT_EQ(view->selectedRange(), (Range{third - 1, 0})) << "the short line's end";
  ASSERT_TRUE(view->moveCaret(Motion::down));
  EXPECT_NEAR(view->caretRect().x(), across, 8) << "back at the place it started from";
  ASSERT_TRUE(view->moveCaret(Motion::up));
  ASSERT_TRUE(view->moveCaret(Motion::up));
  EXPECT_EQ(view->selectedRange(), (Range{15, 0})) << "and up again to where it began";

  // A move across forgets it: from the short line's start, Down goes to the next line's start.
  view->setSelectedRange(Range{15, 0});
  ASSERT_TRUE(view->moveCaret(Motion::down));
  ASSERT_TRUE(view->moveCaret(Motion::home));
  ASSERT_TRUE(view->moveCaret(Motion::down));
  EXPECT_EQ(view->selectedRange(), (Range{third, 0}));
}

// Chinese wraps between any two characters, with no blank to hide a caret left one character short.
TEST_F(TextViewTest, EndOnAWrappedChineseLineGoesAfterItsLastCharacter) {
  auto view = TextView::create(Rect(0, 0, 120, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  const std::string text = "一二三四五六七八九十一二三四五六七八九十";
  view->setText(text);
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  view->setSelectedRange(Range{0, 0});
  const double firstY = view->caretRect().midY();
  std::size_t last = 0;  // the first line's last character
  while (last + 1 < utf16Length(text)) {
    view->setSelectedRange(Range{last + 1, 0});
    if (view->caretRect().midY() > firstY + 1) break;
    ++last;
  }
  ASSERT_LT(last + 1, utf16Length(text)) << "the text wraps at 120 points";
  view->setSelectedRange(Range{last, 0});
  const double beforeLast = view->caretRect().midX();
  view->setSelectedRange(Range{1, 0});
  ASSERT_TRUE(view->moveCaret(TextEditor::Motion::end));
  EXPECT_EQ(view->selectedRange(), (Range{last + 1, 0}));
  EXPECT_NEAR(view->caretRect().midY(), firstY, 1) << "on its own line";
  EXPECT_GT(view->caretRect().midX(), beforeLast + 5) << "after the last character, not before it";
  view->setSelectedRange(Range{0, 0});
  ASSERT_TRUE(view->moveCaret(TextEditor::Motion::end, true));
  EXPECT_EQ(view->copyableText(), utf16Substring(text, Range{0, last + 1})) << "shift+end: the whole line";
  // Typed there, a character joins the line's end.
  view->setSelectedRange(Range{1, 0});
  view->moveCaret(TextEditor::Motion::end);
  EXPECT_TRUE(view->insertText("好"));
  EXPECT_EQ(view->text(),
            utf16Substring(text, Range{0, last + 1}) + "好" + utf16Substring(text, Range{last + 1, 99}));
}

// A click right of a line a wrap ends, or on its last character's right half, puts the caret after that
// character on that line, as End does: Pango's own answer is before the character (a full line) or the
// next line's start (a line of one character).
struct ClickCase {
  const char* text;
  double width;
};

class ClickRightOfAWrappedLine : public TextViewTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRightOfAWrappedLine, PutsTheCaretAfterItsLastCharacterOnThatLine) {
  const ClickCase& c = GetParam();
  auto view = TextView::create(Rect(0, 0, c.width, 400));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  view->setText(c.text);
  root_->layoutIfNeeded();
  sendTap(root_, {c.width / 2, 390});
  ASSERT_TRUE(view->isFirstResponder());
  // Where each line starts, by the caret's place before each character.
  std::vector<std::size_t> starts;
  std::vector<double> ys;
  double lastY = -1;
  for (std::size_t unit = 0; unit < utf16Length(c.text); ++unit) {
    view->setSelectedRange(Range{unit, 0});
    if (view->caretRect().midY() > lastY + 1) {
      lastY = view->caretRect().midY();
      starts.push_back(unit);
      ys.push_back(lastY);
    }
  }
  ASSERT_GE(starts.size(), 3u) << c.text << ": the text wraps";
  for (std::size_t line = 0; line + 1 < starts.size(); ++line) {
    const std::size_t end = starts[line + 1];
    view->setSelectedRange(Range{end - 1, 0});
    const double lastCharacterX = view->caretRect().midX();
    view->setSelectedRange(Range{end, 0});
    ASSERT_TRUE(view->moveCaret(TextEditor::Motion::end)) << "End at the next line's start";
    view->setSelectedRange(Range{starts[line], 0});
    ASSERT_TRUE(view->moveCaret(TextEditor::Motion::end));
    const Rect byEnd = view->caretRect();
    for (double x : {c.width - 2, byEnd.midX() - 1}) {
      view->setSelectedRange(Range{starts[line], 0});
      advance(1);  // no double click
      sendTap(root_, {x, ys[line]});
      EXPECT_EQ(view->selectedRange(), (Range{end, 0})) << c.text << " line " << line << " x " << x;
      EXPECT_TRUE(view->editor().isCaretTrailing()) << c.text << " line " << line << " x " << x;
      EXPECT_NEAR(view->caretRect().midY(), ys[line], 1) << c.text << " line " << line << ": on that line";
      EXPECT_NEAR(view->caretRect().midX(), byEnd.midX(), 0.01) << "where End puts it";
      EXPECT_GT(view->caretRect().midX(), lastCharacterX) << "after the last character";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextViewTest, ClickRightOfAWrappedLine,
    ::testing::Values(ClickCase{"一二三四五六七八九十一二三四五六七八九十一二三四五", 120},
                      ClickCase{"一二三四五", 34},
                      ClickCase{"借款人还款 计划 每月按时到账 请问为什么没有收到", 100}));

// The underline of what an input method composes covers that text only, wherever it stands in Chinese
// lines, and the caret stands right after it, with or without a selection.
TEST_F(TextViewTest, ACompositionsUnderlineCoversTheComposedTextOnly) {
  auto view = TextView::create(Rect(0, 0, 200, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  const std::string text = "第一行文字\n第二行文字很长很长很长很长很长很长\n第三行";
  view->setText(text);
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  struct Case {
    const char* what;
    Range selection;
    std::string marked;
  };
  const Case cases[] = {
      {"at the text's start", {0, 0}, "ni"}, {"in the middle of a line", {8, 0}, "ni"},
      {"at a line's end", {5, 0}, "hao"},    {"in the last line", {27, 0}, "ni"},
      {"over a selection", {7, 2}, "ni"},    {"chinese candidates", {8, 0}, "你好"},
  };
  for (const auto& c : cases) {
    view->setSelectedRange(c.selection);
    view->setMarkedText(c.marked);
    const std::vector<Rect> underline = view->markedTextRects();
    ASSERT_EQ(underline.size(), 1u) << c.what;
    EXPECT_NEAR(underline[0].width(), TextMeasure::sizeOfText(c.marked, view->font()).width, 1) << c.what;
    EXPECT_NEAR(view->caretRect().midX(), underline[0].maxX(), 1.5) << c.what << ": the caret after it";
    // What is composed takes the selection's place: the selection no longer shows.
    EXPECT_TRUE(view->selectionRects().empty()) << c.what;
    view->setMarkedText("");
  }
}

// A composition wrapped over lines underlines its own glyphs on each: a word that goes on to the next
// line leaves the empty rest of the line before it without an underline.
TEST_F(TextViewTest, AWrappedCompositionUnderlinesItsGlyphsOnEachLineOnly) {
  auto view = TextView::create(Rect(0, 0, 200, 200));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  view->setText("ab");
  root_->layoutIfNeeded();
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  view->setSelectedRange({2, 0});
  const std::string first = "xxxxxxxxxx ";
  view->setMarkedText(first + std::string(40, 'y'));
  const std::vector<Rect> underline = view->markedTextRects();
  ASSERT_GE(underline.size(), 2u) << "the composition wraps";
  EXPECT_LE(underline[0].width(), TextMeasure::sizeOfText(first, view->font()).width + 1.5)
      << "the first line's piece ends with its glyphs";
  EXPECT_GE(underline[0].width(), TextMeasure::sizeOfText("xxxxxxxxxx", view->font()).width - 1.5);
  EXPECT_NEAR(view->caretRect().midX(), underline.back().maxX(), 1.5) << "the caret after the last piece";
  for (std::size_t i = 1; i < underline.size(); ++i) EXPECT_GT(underline[i].minY(), underline[i - 1].midY());
}

// A view `height` points tall holding `text`, being edited after a tap on it.
std::shared_ptr<TextView> editedBy14PointText(const std::shared_ptr<View>& root, double height,
                                              const std::string& text) {
  auto view = TextView::create(Rect(0, 0, 300, height));
  root->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  view->setText(text);
  root->layoutIfNeeded();
  sendTap(root, {20, 20});
  return view;
}

TEST_F(TextViewTest, ADoubleTapSelectsAWordAndATripleTapItsLineUndoAndWordKeysActThroughTheDelegate) {
  const std::string text = "hello world\n我们喜欢青岚。你好";
  auto view = editedBy14PointText(root_, 200, text);
  ASSERT_TRUE(view->isFirstResponder());
  const auto pointAt = [&](std::size_t unit) {
    view->setSelectedRange(Range{unit, 0});
    return view->caretRect().center();
  };
  struct Case {
    const char* what;
    std::size_t at;
    int taps;
    Range want;
  };
  const Case cases[] = {
      {"one tap: the caret", 8, 1, {8, 0}},
      {"two taps: the word", 8, 2, {6, 5}},
      {"two taps in chinese: its word", 14, 2, {12, 6}},
      {"three taps: the line, without its break", 8, 3, {0, 11}},
      {"three taps in the second line", 14, 3, {12, 9}},
  };
  for (const auto& c : cases) {
    advance(1);
    const Point at = pointAt(c.at);
    for (int i = 0; i < c.taps; ++i) {
      // As the window clicks: the pointer's release is a move to where it is, then the lift.
      TouchSequence click(root_, at);
      click.moveTo(at, 0);
      click.end();
    }
    EXPECT_EQ(view->selectedRange(), c.want) << c.what;
  }

  auto delegate = std::make_shared<NoReturn>();
  view->setDelegate(delegate);
  view->setSelectedRange(Range{utf16Length(text), 0});
  EXPECT_TRUE(view->deleteWordBackward());
  EXPECT_EQ(view->text(), "hello world\n我们喜欢青岚。");
  EXPECT_TRUE(view->moveCaret(TextEditor::Motion::wordLeft));
  EXPECT_EQ(view->selectedRange(), (Range{12, 0}));
  view->insertText("说\n");  // the return key ends the editing, refused: no step
  ASSERT_FALSE(view->isFirstResponder());
  ASSERT_TRUE(view->becomeFirstResponder());
  ASSERT_TRUE(view->undo());
  EXPECT_EQ(view->text(), "hello world\n我们喜欢青岚。");
  ASSERT_TRUE(view->undo());
  EXPECT_EQ(view->text(), text);
  EXPECT_EQ(delegate->changes.back(), text) << "the delegate hears of an undo as of any change";
  EXPECT_FALSE(view->undo());
}

// A tap's press, its moves and its lift each place the caret: in one very long paragraph, each analysing
// the paragraph's boundaries again cost as much as the rest of the tap.
TEST_F(TextViewTest, ATapOrADragInALongParagraphAnalysesItsBoundariesOnce) {
  std::string text;
  while (text.size() < 30'000 * 3) text += "借款人的还款计划每月按时到账，";
  auto view = editedBy14PointText(root_, 400, text);
  ASSERT_TRUE(view->isFirstResponder());
  // On the first lines, the text scrolled to its top.
  const auto pointAt = [&](std::size_t unit) {
    view->setSelectedRange(Range{unit, 0});
    view->setContentOffset({0, 0});
    return view->caretRect().center();
  };
  struct Case {
    const char* what;
    std::vector<std::size_t> path;  // where the finger goes down, moves through and lifts
    Range want;
  };
  const Case cases[] = {
      {"a click: press, a move to the same place, the lift", {40, 40, 40}, {40, 0}},
      {"a tap", {120, 120}, {120, 0}},
      {"a drag", {200, 204, 208, 212}, {200, 12}},
  };
  for (const Case& c : cases) {
    std::vector<Point> points;
    for (std::size_t unit : c.path) points.push_back(pointAt(unit));
    // What was analysed last lies far from the finger.
    view->setSelectedRange(Range{20'000, 0});
    view->setContentOffset({0, 0});
    advance(1);  // not a double tap
    const std::size_t before = view->editor().paragraphsAnalysed();
    {
      TouchSequence finger(root_, points.front());
      for (std::size_t i = 1; i < points.size(); ++i) finger.moveTo(points[i]);
      finger.end();
    }
    EXPECT_EQ(view->selectedRange(), c.want) << c.what;
    EXPECT_EQ(view->editor().paragraphsAnalysed() - before, 1u) << c.what;
  }
}

TEST_F(TextViewTest, ADragInTheEditedTextSelectsAndATapOutsideEditingBeginsIt) {
  auto view = TextView::create(Rect(0, 0, 200, 60));
  root_->addSubview(view);
  view->setFont(Font::systemFontOfSize(14));
  // Taller than the view: a drag elsewhere would scroll it.
  view->setText("one\ntwo\nthree\nfour\nfive\nsix");
  root_->layoutIfNeeded();
  ASSERT_GT(view->contentSize().height, view->bounds().height());
  {
    // Not edited yet: the drag scrolls, as on the phone.
    TouchSequence drag(root_, {100, 50});
    drag.moveTo({100, 30});
    drag.moveTo({100, 10});
    drag.end();
  }
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_GT(view->contentOffset().y, 0);
  view->setContentOffset({0, 0});
  sendTap(root_, {20, 20});
  ASSERT_TRUE(view->isFirstResponder());
  view->setSelectedRange(Range{0, 0});
  const Point start = view->caretRect().center();
  view->setSelectedRange(Range{7, 0});  // after "two"
  const Point afterTwo = view->caretRect().center();
  {
    TouchSequence drag(root_, start);
    drag.moveTo({start.x + 10, start.y + 5});
    drag.moveTo(afterTwo);
    drag.end();
  }
  EXPECT_EQ(view->selectedRange(), (Range{0, 7})) << "the drag selected \"one\\ntwo\" instead of scrolling";
  EXPECT_EQ(view->contentOffset().y, 0);
  EXPECT_EQ(view->copyableText(), "one\ntwo");
  EXPECT_FALSE(view->isShowingCaret()) << "the selection shows, not the caret";
  // Dragged below the bottom, the text follows the selection's end.
  {
    TouchSequence drag(root_, start);
    drag.moveTo({start.x, 40});
    drag.moveTo({start.x + 30, 200});
    drag.end();
  }
  EXPECT_EQ(view->selectedRange().location, 0u);
  EXPECT_GT(view->selectedRange().length, 7u);
  EXPECT_GT(view->contentOffset().y, 0) << "the view scrolled to the selection's end";
}

// A long piece of feedback: a hundred paragraphs, the caret in the fiftieth.
std::shared_ptr<TextView> longFeedback(const std::shared_ptr<View>& root) {
  auto box = TextView::create(Rect(10, 40, 300, 200));
  root->addSubview(box);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "paragraph " + std::to_string(i) + " of a long piece of feedback\n";
  box->setText(text);
  EXPECT_TRUE(box->becomeFirstResponder());
  box->setSelectedRange({box->textLayout().paragraphs()[50].unit + 4, 0});
  return box;
}

// What a frame after a key asks of the text view: its size, its caret, its selection and its text.
void askForFrame(const TextView& box) {
  (void)box.textRect();
  (void)box.caretRect();
  (void)box.selectionRects();
  (void)box.markedTextRects();
  (void)box.textLayout();
}

TEST_F(TextViewTest, AnEditLaysOutOnlyTheParagraphItChangedOnce) {
  auto box = longFeedback(root_);
  const std::size_t paragraph = box->textLayout().paragraphs()[50].length;
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::size_t bytes;  // of the paragraph laid out again
  };
  const Case cases[] = {
      {"a letter typed", [&] { box->insertText("x"); }, paragraph + 1},
      {"a character typed", [&] { box->insertText("好"); }, paragraph + 1 + 3},
      {"a Backspace", [&] { box->deleteBackward(); }, paragraph + 1},
      {"an arrow", [&] { box->moveCaret(TextEditor::Motion::right); }, 0},
      {"End", [&] { box->moveCaret(TextEditor::Motion::end, true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    askForFrame(*box);
    const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
    c.edit();
    askForFrame(*box);
    const TextMeasure::LayoutCount now = TextMeasure::layoutCount();
    EXPECT_EQ(now.layouts - was.layouts, c.bytes > 0 ? 1u : 0u);
    EXPECT_EQ(now.bytes - was.bytes, c.bytes);
  }
}

TEST_F(TextViewTest, EndingACompositionThatIsNotThereChangesNothing) {
  auto box = longFeedback(root_);
  int notified = 0;
  auto observer = base::NotificationCenter::defaultCenter().observe(
      "UITextViewTextDidChangeNotification", [&](const base::Notification&) { ++notified; });
  askForFrame(*box);
  const Point offset = box->contentOffset();
  const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
  box->setMarkedText("");
  askForFrame(*box);
  EXPECT_EQ(TextMeasure::layoutCount().layouts, was.layouts);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(box->contentOffset(), offset);
  // A composition that is there is laid out, and ending it lays the paragraph out again.
  box->setMarkedText("ni");
  askForFrame(*box);
  const TextMeasure::LayoutCount composing = TextMeasure::layoutCount();
  EXPECT_EQ(composing.layouts - was.layouts, 1u);
  box->setMarkedText("");
  askForFrame(*box);
  EXPECT_EQ(TextMeasure::layoutCount().layouts - composing.layouts, 1u);
}

// The blink repaints the caret's own few points, not the text: the window paints only what is asked.
TEST_F(TextViewTest, TheCaretsBlinkAsksToRepaintOnlyTheCaret) {
  // Marks are kept only while someone takes them, as a window does.
  const View::DamageTracking tracking;
  auto box = longFeedback(root_);
  auto field = TextField::create(Rect(10, 260, 300, 40));
  field->setText("a field");
  root_->addSubview(field);
  for (View* input : std::vector<View*>{box.get(), field.get()}) {
    SCOPED_TRACE(input == box.get() ? "text view" : "field");
    ASSERT_TRUE(input->becomeFirstResponder());
    const Rect caret =
        input->convertRectToView(input == box.get() ? box->caretRect() : field->caretRect(), nullptr);
    (void)View::takeDisplayDamage();
    for (int blink = 0; blink < 3; ++blink) {
      advance(CaretBlink::kInterval);
      const View::DisplayDamage damage = View::takeDisplayDamage();
      ASSERT_EQ(damage.rects.size(), 1u);
      EXPECT_EQ(damage.callbacks, 1u) << "one turn of the loop, the blink's";
      const Rect& asked = damage.rects.front();
      EXPECT_TRUE(asked.contains(caret.origin) && asked.contains({caret.maxX(), caret.maxY()}));
      EXPECT_LE(asked.width(), caret.width() + 2.01);
      EXPECT_LE(asked.height(), caret.height() + 2.01);
    }
  }
}

}  // namespace
}  // namespace ui
