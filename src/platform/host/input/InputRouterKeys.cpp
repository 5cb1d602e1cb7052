// The router's keys of the physical keyboard, to the focus or the input being edited, and the selection
// they copy and cut.
#include "platform/host/input/InputRouter.h"

#include <algorithm>
#include <utility>

#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"

namespace host {

// ---- Keyboard focus: the keys that go to the focus rather than to the input being edited. Tab always
// does, so it reaches the buttons between and after the fields; the rest only while nothing is edited.
std::optional<ui::KeyboardFocus::Key> InputRouter::keyboardFocusKey(Key key, bool editing) {
  using Focus = ui::KeyboardFocus::Key;
  if (key == Key::tab) return Focus::tab;
  if (key == Key::backtab) return Focus::backtab;
  if (editing) return std::nullopt;
  switch (key) {
    case Key::enter:
      return Focus::activate;
    case Key::escape:
      return Focus::escape;
    case Key::left:
      return Focus::left;
    case Key::right:
      return Focus::right;
    case Key::up:
      return Focus::up;
    case Key::down:
      return Focus::down;
    default:
      return std::nullopt;
  }
}
// ---- end of keyboard focus

bool InputRouter::pressKey(Key key, bool shift) {
  if (auto notice = standingNotice()) {
    // The person answers the notice: it goes, and the key does nothing else.
    notice->dismissWithClickedButtonIndexAnimated(notice->cancelButtonIndex(), false);
    return true;
  }
  ui::TextInput* text_input = ui::TextInput::beingEdited();
  // ---- Keyboard focus over every control of the screen, not only the text inputs. Tab out of an input
  // keeps the person's typing run, as Enter's move does.
  if (auto focusKey = keyboardFocusKey(key, text_input != nullptr)) {
    const bool was = std::exchange(keyMovesEditing_, keyMovesEditing_ || text_input != nullptr);
    const bool pressed = ui::KeyboardFocus::shared().pressKey(*focusKey);
    keyMovesEditing_ = was;
    return pressed;
  }
  // ---- end of keyboard focus
  if (!text_input) return false;
  ui::View* input = &text_input->textInputView();
  auto keep = input->shared_from_this();
  returnedFrom_.reset();
  // A key the input method let through acts at the caret or moves it: whatever it had begun is over.
  resetComposition();
  using Motion = ui::TextEditor::Motion;
  switch (key) {
    case Key::backspace:
      return ui::Keyboard::pressKey("⌫");
    case Key::deleteForward:
      // Shift+Delete is the desktop's cut: the selection goes to the clipboard, as with Ctrl+X.
      if (shift) return cutRequested();
      return text_input->deleteForward();
    case Key::enter: {
      // The editing Enter moves on stays in the person's typing run.
      const bool was = std::exchange(keyMovesEditing_, true);
      bool pressed = true;
      if (text_input->isSingleLine()) {
        // The field's own return first (a form may act on it), then on as the phone's next key goes,
        // unless the form moved the editing itself: keys never go back into a field that Enter left.
        ui::Keyboard::pressKey("return");
        auto* now = ui::Responder::currentFirstResponderView();
        if (!now || now == input) moveEditing(*input, true);
      } else {
        pressed = ui::Keyboard::pressKey("return");
        if (!ui::Responder::currentFirstResponder()) returnedFrom_ = keep;
      }
      keyMovesEditing_ = was;
      return pressed;
    }
    case Key::tab:
    case Key::backtab:
      // Went to the keyboard focus above.
      return false;
    case Key::escape:
      passwordRun_ = false;
      // The phone has no escape key; a tap outside the field that ends editing is its nearest.
      if (auto window = input->window()) return window->endEditing(false);
      return false;
    case Key::left:
      return text_input->moveCaret(Motion::left, shift);
    case Key::right:
      return text_input->moveCaret(Motion::right, shift);
    case Key::up:
      return text_input->moveCaret(Motion::up, shift);
    case Key::down:
      return text_input->moveCaret(Motion::down, shift);
    case Key::home:
      return text_input->moveCaret(Motion::home, shift);
    case Key::end:
      return text_input->moveCaret(Motion::end, shift);
    case Key::textStart:
      return text_input->moveCaret(Motion::textStart, shift);
    case Key::textEnd:
      return text_input->moveCaret(Motion::textEnd, shift);
    case Key::selectAll:
      return text_input->selectAll();
    case Key::undo:
      return text_input->undo();
    case Key::redo:
      return text_input->redo();
    case Key::wordLeft:
      return text_input->moveCaret(Motion::wordLeft, shift);
    case Key::wordRight:
      return text_input->moveCaret(Motion::wordRight, shift);
    case Key::deleteWordBackward:
      return text_input->deleteWordBackward();
    case Key::deleteWordForward:
      return text_input->deleteWordForward();
  }
  return false;
}

void InputRouter::moveEditing(ui::View& input, bool forward) {
  auto keep = input.weak_from_this().lock();
  const auto inputs = ui::Window::textInputsInReadingOrder(input);
  auto at = std::find(inputs.begin(), inputs.end(), keep);
  std::shared_ptr<ui::View> next;
  if (at != inputs.end()) {
    if (forward && at + 1 != inputs.end()) next = *(at + 1);
    if (!forward && at != inputs.begin()) next = *(at - 1);
  }
  if (next && next->becomeFirstResponder()) return;
  if (!input.isFirstResponder()) return;
  if (auto window = input.window()) window->endEditing(false);
}

std::optional<std::string> InputRouter::copySelection() {
  ui::TextInput* input = ui::TextInput::beingEdited();
  // A password stays out of every clipboard, even shown by its eye.
  if (!input || refusalNotice() || input->isPasswordField()) return std::nullopt;
  return input->copyableText();
}

void InputRouter::offerSelection() {
  ui::TextInput* input = ui::TextInput::beingEdited();
  const ui::Range now = input ? input->selectedRange() : ui::Range{};
  if (input == offeredFrom_ && now == offered_) return;
  offeredFrom_ = input;
  offered_ = now;
  if (now.length == 0 || !primaryWriter_) return;
  if (auto text = copySelection()) primaryWriter_(*text);
}

bool InputRouter::cutRequested() {
  if (!clipboardWriter_) {
    ui::TextInput* input = ui::TextInput::beingEdited();
    return input && input->deleteForward();
  }
  auto cut = cutSelection();
  if (!cut) return false;
  clipboardWriter_(*cut);
  return true;
}

std::optional<std::string> InputRouter::cutSelection() {
  auto copied = copySelection();
  if (!copied) return std::nullopt;
  ui::TextInput* input = ui::TextInput::beingEdited();
  auto keep = input->textInputView().shared_from_this();
  // What the input method was composing goes with the cut, not into the text after it.
  resetComposition();
  // Removed as Backspace removes a selection: the form's delegate may keep it, and then nothing is cut.
  if (!input->deleteBackward()) return std::nullopt;
  return copied;
}

}  // namespace host
