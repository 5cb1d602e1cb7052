#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/text/AttributedString.h"

namespace ui {

// A paragraph's positions and boundaries as the editor analysed them (TextEditor.cpp).
struct TextParagraph;

// The editing model of a text input: its text, the caret and the selection (from an anchor to the
// caret, in UTF-16 units of the text, always between characters), the text an input method is composing
// at the caret and the undo history. Every change of the text by the person goes
// through replace(), which asks the input's client (its delegate) first; the input draws the model and
// answers the questions only its layout can (where a laid-out line begins and ends, the line above).
class TextEditor {
 public:
  // Home and End go to the ends of the laid-out line the caret is on, Up and Down to the line above or
  // below; Ctrl+Home and Ctrl+End to the text's ends; Ctrl+Left and Ctrl+Right to the start of the word
  // before and the end of the word after, as Pango finds words (Chinese ones too).
  enum class Motion { left, right, home, end, up, down, textStart, textEnd, wordLeft, wordRight };
  // What a change was, for the undo history: a run of typing at the caret is one step, as is a run of
  // Backspace or of Delete; every other change (a paste, a cut, a word deleted, a composition committed
  // whole) is a step of its own.
  enum class Change { typing, backspace, forwardDelete, other };

  // The input the model edits.
  class Client {
   public:
    // Whether `range` of the text may become `text`: the input's delegate decides.
    virtual bool editorShouldReplace(Range range, const std::string& text) = 0;
    // After the text changed through the model; the caret already stands after what came in.
    virtual void editorDidChange() = 0;
    // The laid-out line that holds caret position `unit`: from its first position to the one after its
    // last character (before a hard break's separator). At a wrap a position is both the end of one line
    // and the start of the next; `trailing` picks the line it ends. None: the text is one line.
    virtual std::optional<Range> editorLineAt(std::size_t unit, bool trailing) const;
    // The caret position on the line above (`down` false) or below, as near `across` (points from the
    // text's left; NaN: the caret's own place, written back) as that line has, and whether it stands at
    // that line's end where the line wraps; none past the first or the last line.
    virtual std::optional<std::pair<std::size_t, bool>> editorPositionOnNextLine(std::size_t unit,
                                                                                 bool trailing, bool down,
                                                                                 double& across) const;

   protected:
    ~Client() = default;
  };

  // Undo steps kept, and the bytes of text they may hold together (a long text cut and pasted back and
  // forth); the oldest go first.
  static constexpr std::size_t kUndoLimit = 200;
  static constexpr std::size_t kUndoBytes = 1 << 20;

  explicit TextEditor(Client* client = nullptr) : client_(client) {}
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  const std::string& text() const { return text_; }
  // The text's length in UTF-16 units.
  std::size_t length() const { return length_; }
  // Text set from code: the caret at its end, no composition, no undo history.
  void setText(std::string text);
  // The most the text may hold in UTF-16 units (0: no bound): what goes past it is dropped.
  void setMaximumLength(std::size_t units) { maximumLength_ = units; }

  Range selectedRange() const;
  std::size_t caret() const { return caret_; }
  bool hasSelection() const { return anchor_ != caret_; }
  // Whether the caret stands at the end of the line a wrap ends rather than at the start of the next,
  // as Pango's trailing edge: where End on a wrapped line leaves it.
  bool isCaretTrailing() const { return trailing_; }
  // Both ends snapped into the text and onto a character's start. Ends a typing run.
  void select(std::size_t anchor, std::size_t caret);
  void setSelectedRange(Range range) { select(range.location, range.end()); }
  // The caret moved as an arrow, Home, End or a word key moves it; `extend` (Shift held) keeps the
  // anchor. Without it, Left and Right first collapse a selection onto its edge. Returns whether anything
  // moved.
  bool move(Motion motion, bool extend);
  // The caret moved to `caret`, a selection from the anchor made when `extend`.
  bool moveTo(std::size_t caret, bool extend, bool trailing = false);
  // A drag: the selection from where it began to `caret`.
  void extendTo(std::size_t caret) { select(anchor_, caret); }
  // A drag from where a tap put the caret: a double or triple tap (`tapCount`) keeps what it selected while
  // the finger stays on it, and counts as one tap once it leaves; false while it stays.
  bool dragTo(std::size_t at, int& tapCount);
  // Ctrl+A: the whole text, the caret at its end.
  void selectAll() { select(0, length_); }
  // A double click: the word at `unit` (or the blank or the punctuation there, when no word is); a
  // triple click: the text's line there, between its line breaks.
  void selectWordAt(std::size_t unit);
  void selectLineAt(std::size_t unit);

  // The one road of every change: `range` (clamped into the text) becomes `text`, cut at the bound,
  // when the client agrees; the caret goes after it. A change the client refuses, or that the bound
  // leaves nothing of, changes nothing and is no undo step. Returns whether the text changed.
  bool replace(Range range, const std::string& text, Change change = Change::other);
  // Typing at the caret, over the selection: a single character joins the typing run.
  bool insert(const std::string& text);
  // Backspace and Delete: the selection, or one character; with Ctrl, back to the start of the word
  // before the caret or on to the end of the word after it.
  bool deleteBackward();
  bool deleteForward();
  bool deleteWordBackward();
  bool deleteWordForward();
  // What those remove, without removing it.
  Range backwardDeletion() const;
  Range forwardDeletion() const;
  // Ctrl+Z and Ctrl+Shift+Z: the last step taken back or done again, asked of the client as any change
  // is; refused, it stays where it was.
  bool undo();
  bool redo();
  bool canUndo() const { return !undo_.empty(); }
  // What changes next is a step of its own, whatever it is: a paste, however short, is no typing.
  void endTypingRun() { stepOpen_ = false; }
  bool canRedo() const { return !redo_.empty(); }

  // The input method's text before it commits: shown at the selection's start, not part of the text. Every
  // change of the text ends it: what it composed belongs to the text as it was.
  const std::string& markedText() const { return markedText_; }
  void setMarkedText(std::string text) { markedText_ = std::move(text); }

  // How many times a paragraph's boundaries were worked out for a selection: each costs the paragraph's
  // length (or a long one's part) in Pango's analysis, so a tap's press, moves and lift on one text cost
  // one between them.
  std::size_t paragraphsAnalysed() const { return paragraphsAnalysed_; }

 private:
  struct Step {
    std::size_t location = 0;
    std::string removed, inserted;
    Range selectionBefore;
    Change change = Change::other;
  };

  // Applies a change the client agreed to, with no question and no history.
  void apply(Range range, const std::string& text);
  void record(Range range, const std::string& removed, const std::string& inserted, Change change);
  // The paragraph around `unit` (whole when not `around`): the one analysed last while the text stays
  // and it answers for `unit` as a fresh analysis would.
  const TextParagraph& paragraphAt(std::size_t unit, bool around = true);
  // Drops the oldest steps past the bounds.
  void trimHistory();
  // Back or forward through the history: `from` loses its last step to `to` when the client agrees.
  bool replay(std::vector<Step>& from, std::vector<Step>& to, bool backward);

  Client* client_;
  std::string text_;
  std::size_t length_ = 0;
  std::size_t maximumLength_ = 0;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool trailing_ = false;
  // Where across the caret went up or down from: kept while it goes on up and down, so a short line on
  // the way does not pull it to the left.
  std::optional<double> column_;
  std::string markedText_;
  std::vector<Step> undo_, redo_;
  // The last step may still grow: nothing but its own kind of change came after it.
  bool stepOpen_ = false;
  // Of the text as it is; gone at its every change.
  std::shared_ptr<const TextParagraph> analysed_;
  std::size_t paragraphsAnalysed_ = 0;
};

// The previous and next caret positions of UTF-16 unit `unit` of a text: the start of a character as a
// reader sees it (a letter with its marks, an emoji sequence, a flag), never inside one, nor inside a
// character that takes two units.
std::size_t previousCaretPosition(const std::string& text, std::size_t unit);
std::size_t nextCaretPosition(const std::string& text, std::size_t unit);
// The longest start of `text` of at most `units` UTF-16 units that ends between characters as a reader
// sees them: a bound never keeps half a flag or of a joined emoji.
std::string utf16Prefix(const std::string& text, std::size_t units);
// The start of the word before `unit` and the end of the word after it, as Pango's word boundaries
// have them; the text's start or end when there is none.
std::size_t previousWordStart(const std::string& text, std::size_t unit);
std::size_t nextWordEnd(const std::string& text, std::size_t unit);

}  // namespace ui
