#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/text/AttributedString.h"

namespace ui {
class AlertView;
class AlertViewDelegate;
class TouchSequence;
class View;
}  // namespace ui

namespace host {

// What a person's pointer and keyboard do on the desktop, turned into what a finger and the phone's
// keyboard do: one finger through the platform's touch dispatch, wheel scrolling of the scroll view under
// the pointer, and text into the input being edited. Points are in screen points. Knows no toolkit, so
// the window feeds it and tests can too. Main thread only.
class InputRouter {
 public:
  // What an input takes, for the desktop's input method: a password, digits (a number pad), a number
  // (a decimal pad), a phone number, or any text.
  enum class InputPurpose { freeForm, digits, number, phone, password };
  InputPurpose inputPurposeOf(const ui::View& input) const;
  // Whether the input is a password field: secure now, or once seen secure and revealed by its eye since.
  bool isPasswordField(const ui::View& input) const;
  // The host's input method: told the purpose of each input whose editing begins (also when the editing
  // passes straight to another), and told to drop what it composes whenever the caret moves by a click
  // or a key, the text changes by a paste or a cut, code sets the text of the input being edited, or the
  // editing is about to end or move: while the input it composed for is still the one edited, so an input
  // method that commits on reset commits there and never into the next input. `focus` gives its context
  // the keyboard's focus or takes it away, by this table (nothing edited: no candidate window anywhere):
  // clang-format off
  //   window \ editing      | an input is edited | nothing is edited
  //   active               | focused            | unfocused
  //   not active           | unfocused          | unfocused
  // clang-format on
  // It is told on every change of the answer (editing begins or ends, setWindowActive), and at once when
  // set.
  struct InputMethod {
    std::function<void(InputPurpose)> editingBegan;
    std::function<void()> reset;
    std::function<void(bool)> focus = nullptr;
  };
  void setInputMethod(InputMethod inputMethod);
  // The host's window gained or lost the keyboard (it calls this where it focused the context before).
  void setWindowActive(bool active);
  bool isInputMethodFocused() const { return imFocused_; }
  // Where a cut by Shift+Delete puts the text it takes: the desktop's clipboard. Without it that key only
  // deletes, as the Delete key does.
  void setClipboardWriter(std::function<void(const std::string&)> writer) {
    clipboardWriter_ = std::move(writer);
  }
  // Where a selection made in an input goes: X11's primary selection, which a middle click pastes.
  void setPrimaryWriter(std::function<void(const std::string&)> writer) {
    primaryWriter_ = std::move(writer);
  }
  // After an input of the toolkit: a selection made since the last call goes to the primary writer, as
  // a desktop's text fields offer theirs.
  // clang-format off
  //   selection now \ as last offered  | the same         | other
  //   none (a caret only)              | nothing          | nothing (the last selection stays offered)
  //   some text, in a field            | nothing          | offered
  //   some text, in a password field   | nothing          | nothing, ever (as no copy takes it)
  //   while a refused typing's notice  | nothing          | nothing
  // clang-format on
  void offerSelection();
  // The middle button clicked at `point`: over a text input, a click there (the caret goes where it
  // lands, or the editing begins), then true when an input is edited for the primary selection's paste to
  // go into, at the caret, by the same road as Ctrl+V's. Elsewhere nothing, and false.
  bool middleClick(ui::Point point);

  InputRouter();
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  // The primary button: the finger goes down, moves and lifts. A press on the on-screen keyboard is a
  // finger on a key, typed when it lifts over the same key. A click (a press that lifts without moving
  // away) outside every text input of the window being edited ends the editing once the click is
  // delivered, as a tap beside the field does on the forms that have it: the keyboard never stays over
  // a form's button.
  void press(ui::Point point);
  // The primary button on the bars beside the screen: it touches nothing, and a click there ends the
  // editing as a click beside the input does.
  void pressBesideScreen(ui::Point point);
  void move(ui::Point point, double seconds = 0.016);
  void release(ui::Point point);
  // The pointer left the window or the window lost its grab: the finger is cancelled.
  void cancel();
  bool isPressed() const;

  // The wheel or touchpad: scrolls the front-most scroll view under the pointer that can move that way,
  // by `dx`, `dy` points of content, within its content; at a paged list's end, a turn on down asks for
  // its next page as a drag past the end does. Returns whether anything moved or loads.
  bool scroll(ui::Point point, double dx, double dy);
  // Ctrl with the wheel: two fingers pinching by `scale` over the view under the pointer (the crop).
  bool pinch(ui::Point point, double scale);

  // Text an input method or a key committed: goes whole at the caret of the input being edited (over its
  // selection, in place of what the input method was composing), as a paste does, when the phone's
  // keyboard of the input could type all of it (see Keyboard::takesTypedCharacter); its delegate then
  // takes or refuses it, and the screen's own check judges what it holds. Otherwise none of it goes in,
  // and a notice says what was not typed. A number field whose delegate refuses it, or any input whose
  // length bound cuts it, raises the same notice, which names the bound then. While the notice stands
  // the input takes no typing, so a refused "." never joins "60" and "5" into 605 unseen; what is typed
  // meanwhile is counted in the notice, which quotes no more than the one character refused, and nothing
  // at all of a password field nor of a typing run that began in one (Enter or Tab moved it on to this
  // input): that notice says what the input takes instead. Whenever text is held back from an input,
  // Keyboard::kTypingRefusedNotification is posted with the input as sender and object, and
  // kTypingRefusalAnsweredNotification once the notice goes. After Enter ended the editing of a text
  // view, the next text goes back into it. In number, decimal and phone pads an input method's
  // full-width digits and point are their ASCII forms. Returns whether it changed the text.
  bool commitText(const std::string& text);
  // A key that types text arrived with nothing being edited: where Enter ended a text view's editing,
  // that editing begins again now, before the key goes to the input method, so the input method has the
  // input's focus for the key and composes with it rather than passing it on raw. Returns whether an
  // editing began.
  bool resumeEditingForKey();
  // Ctrl+V: the paste that follows belongs to the input being edited now. False when there is none.
  bool requestPaste();
  // The desktop clipboard's text arrived for the paste asked for (with none asked for, for the input
  // being edited now): the same road as typing, into that input only, and only while it is still on
  // screen and being edited; otherwise the text is dropped. Line breaks and tabs in a one-line field
  // become spaces, as they show there. `leftOut` counts the characters of the clipboard that were not
  // brought at all (past the host's bound on a paste): they count as not typed, and with `moreLeftOut`
  // (the host stopped reading) as a floor. `nuls` counts the NUL characters the host took out of `text`:
  // the notice names them.
  bool paste(const std::string& text, std::size_t leftOut = 0, bool moreLeftOut = false,
             std::size_t nuls = 0);
  // The clipboard's text could not be read, or did not come in time: a notice says so, which the next
  // key answers as it answers the notice of refused typing.
  void pasteFailed(bool timedOut);
  std::shared_ptr<ui::AlertView> pasteFailureNotice() const { return pasteFailure_; }
  // What the input method composes before it commits (empty: nothing), shown at the caret of the input
  // being edited.
  void setMarkedText(const std::string& text);
  // textStart and textEnd: Ctrl+Home and Ctrl+End; undo and redo: Ctrl+Z and Ctrl+Shift+Z (Ctrl+Y);
  // wordLeft and wordRight: Ctrl+Left and Ctrl+Right; deleteWordBackward and deleteWordForward:
  // Ctrl+Backspace and Ctrl+Delete.
  enum class Key {
    backspace,
    deleteForward,
    enter,
    left,
    right,
    up,
    down,
    home,
    end,
    textStart,
    textEnd,
    escape,
    tab,
    backtab,
    selectAll,
    undo,
    redo,
    wordLeft,
    wordRight,
    deleteWordBackward,
    deleteWordForward
  };
  // Keys of the physical keyboard. Tab and Shift+Tab go to ui::KeyboardFocus, which moves over every
  // control of the screen in reading order: onto a text input it begins the editing, as the phone
  // keyboard's next key does, onto any other control it ends it. With nothing being edited, Enter, Escape
  // and the arrows go to the focus too (and so does a committed space): they press the focused control,
  // close an alert or a sheet or go back, and move within lists, tab bars and grids. On the input being
  // edited: Enter in a one-line field gives the field its return key, then moves the editing to the
  // next text input (past the last it ends), unless the screen moved the editing itself. The arrows, Home
  // and End move the caret, with `shift` selecting; Backspace and Delete act at it; Shift+Delete cuts
  // (see setClipboardWriter). While the notice of
  // refused typing stands, a key only closes it. Returns whether one was there.
  bool pressKey(Key key, bool shift = false);
  // Ctrl+C and Ctrl+X: the selected text for the desktop's clipboard (cut also removes it, through the
  // input's delegate); nothing from a password field (secure, or shown by its eye) or without a
  // selection.
  std::optional<std::string> copySelection();
  std::optional<std::string> cutSelection();
  // The notice of refused typing, while it is on screen (or waits behind another alert).
  std::shared_ptr<ui::AlertView> refusalNotice() const;

  // The front-most visible window that takes a touch at `point`, or null.
  static std::shared_ptr<ui::View> windowAt(ui::Point point);

 private:
  // ---- Keyboard focus: which of the keys go to ui::KeyboardFocus instead of the input being edited.
  static std::optional<ui::KeyboardFocus::Key> keyboardFocusKey(Key key, bool editing);
  // ---- end of keyboard focus
  std::unique_ptr<ui::TouchSequence> touch_;
  ui::Point touchOrigin_;    // the touched window's place on the screen
  std::string keyboardKey_;  // the on-screen key under the finger, when it went down on one
  bool onKeyboard_ = false;
  // The input being edited when the finger went down outside every text input, until the finger moves
  // away from where it went down.
  std::weak_ptr<ui::View> editedAtPress_;
  ui::Point pressPoint_;

  bool pressBeside_ = false;  // the finger is on the bars beside the screen
  // The text view whose editing Enter ended, which takes the text typed next.
  std::weak_ptr<ui::View> returnedFrom_;
  // The input a paste was asked for, while its text is on the way.
  std::weak_ptr<ui::View> pasteTarget_;
  bool pasteAsked_ = false;
  std::shared_ptr<ui::AlertView> pasteFailure_;

  InputMethod inputMethod_;
  bool windowActive_ = true;
  bool imFocused_ = false;
  std::function<void(const std::string&)> clipboardWriter_;
  std::function<void(const std::string&)> primaryWriter_;
  // The input and selection offered last as the primary selection.
  const void* offeredFrom_ = nullptr;
  ui::Range offered_;
  // Tells the input method's focus when the answer of its table changed.
  void updateInputMethodFocus();
  bool cutRequested();
  // Enter or Tab is moving the editing on: the typing run goes on in the next input.
  bool keyMovesEditing_ = false;
  // The person's typing run began in a password field and Enter or Tab moved it on since: nothing typed
  // in it is quoted anywhere. A click, Escape or the editing moved by anything else ends the run.
  bool passwordRun_ = false;
  std::vector<base::Observer> observers_;
  // The input method drops what it composes, and the input being edited what it shows of it.
  void resetComposition();
  // Enter's move past a one-line field: to the next (or previous) input of the screen, or the end of the
  // editing.
  void moveEditing(ui::View& input, bool forward);

  ui::View* inputForTyping();
  bool commitInto(ui::View& input, const std::string& text);
  // `refused` is what the input refused first, `notTyped` all that was not typed with it; `bound` is the
  // input's length bound when that is what refused.
  void refuseTyping(const ui::View& input, const std::string& refused, const std::string& notTyped,
                    std::size_t bound = 0);
  void refusalAnswered();
  std::shared_ptr<ui::AlertView> refusal_;
  std::shared_ptr<ui::AlertViewDelegate> refusalDelegate_;
  std::weak_ptr<ui::View> refusedInput_;  // the input the standing notice is about
  bool refusedSecret_ = false;            // the notice concerns a password field: it quotes nothing
  std::string firstRefused_;              // what the input refused
  std::size_t refusedBound_ = 0;          // the length bound that refused it, or 0
  std::size_t notTypedCount_ = 0;         // characters not typed since, while the notice stands
  std::size_t pasteLeftOut_ = 0;          // characters of the paste under way that the host never brought
  bool pasteMoreLeftOut_ = false;         // and more than those, uncounted
  std::size_t pasteNuls_ = 0;             // NULs the host took out of the paste under way
  std::size_t nulsNotTyped_ = 0;          // NULs among the characters not typed, while the notice stands
  bool moreNotTyped_ = false;             // more were not typed than counted
  // The notice standing over the screen that the next key answers: refused typing or a failed paste.
  std::shared_ptr<ui::AlertView> standingNotice() const;
};

}  // namespace host
