/*
 * Keeps the host's input method in step with the input being edited. The constructor's observers
 * turn the text inputs' notifications into its calls: the purpose when editing begins, a reset
 * before it ends or when the edited text is set, and the focus from `windowActive_` and whether
 * anything is edited. `imFocused_` holds the last focus answer, shared by `setInputMethod` and
 * `updateInputMethodFocus`. Each callback may be empty and is checked before its call.
 */
#include "platform/host/input/InputRouter.h"

#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/host/input/InputRouterInternal.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"

namespace host {

using router_internal::keyboardTypeOf;

namespace router_internal {

ui::KeyboardType keyboardTypeOf(const ui::View& input) {
  const ui::TextInput* text = ui::TextInput::of(&input);
  return text ? text->keyboardType() : ui::KeyboardType::defaultType;
}

}  // namespace router_internal

InputRouter::InputRouter() {
  auto& center = base::NotificationCenter::defaultCenter();
  observers_.push_back(center.observe(ui::Keyboard::kTextInputDidBeginEditingNotification,
                                      [this](const base::Notification& n) {
                                        auto* input = static_cast<const ui::View*>(n.sender);
                                        if (!input) return;
                                        // Tab from a password field to a plain one keeps the run,
                                        // as `keyMovesEditing_` is set then; a click into the
                                        // plain one ends it.
                                        if (isPasswordField(*input)) {
                                          passwordRun_ = true;
                                        } else if (!keyMovesEditing_) {
                                          passwordRun_ = false;
                                        }
                                        // Purpose before focus, so an input method gaining the
                                        // focus already knows what the input takes. When editing
                                        // passes straight to another input, the focus answer is
                                        // unchanged and only the purpose is told.
                                        if (inputMethod_.editingBegan)
                                          inputMethod_.editingBegan(inputPurposeOf(*input));
                                        updateInputMethodFocus();
                                      }));
  // Before the editing moves or ends, while the input composed for is still the one edited.
  observers_.push_back(center.observe(ui::Keyboard::kTextInputWillEndEditingNotification,
                                      [this](const base::Notification&) { resetComposition(); }));
  observers_.push_back(
      center.observe(ui::Keyboard::kTextInputDidEndEditingNotification, [this](const base::Notification&) {
        // With a responder incoming, the run is left for the begin handler above to settle.
        if (!ui::Responder::incomingFirstResponder() && !keyMovesEditing_) passwordRun_ = false;
        updateInputMethodFocus();
      }));
  observers_.push_back(
      center.observe(ui::Keyboard::kTextInputTextSetNotification, [this](const base::Notification& n) {
        auto* edited = ui::Responder::currentFirstResponderView();
        // Text set in a view other than the first responder leaves the composition alone.
        if (edited && n.sender == edited) resetComposition();
      }));
}

InputRouter::~InputRouter() = default;

InputRouter::InputPurpose InputRouter::inputPurposeOf(const ui::View& input) const {
  // Asked before the keyboard type, so a password field with a number pad is `password`, not
  // `digits`.
  if (isPasswordField(input)) return InputPurpose::password;
  switch (keyboardTypeOf(input)) {
    case ui::KeyboardType::numberPad:
      return InputPurpose::digits;
    case ui::KeyboardType::decimalPad:
      return InputPurpose::number;
    case ui::KeyboardType::phonePad:
      return InputPurpose::phone;
    default:
      return InputPurpose::freeForm;
  }
}

bool InputRouter::isPasswordField(const ui::View& input) const {
  // A field once secure stays a password field when an eye reveals it.
  const ui::TextInput* text = ui::TextInput::of(&input);
  return text && text->isPasswordField();
}

void InputRouter::setInputMethod(InputMethod inputMethod) {
  inputMethod_ = std::move(inputMethod);
  ui::TextInput* input = ui::TextInput::beingEdited();
  if (input && inputMethod_.editingBegan) inputMethod_.editingBegan(inputPurposeOf(input->textInputView()));
  // Told without comparing to the last answer, as a newly set input method has heard none.
  imFocused_ = ui::TextInput::beingEdited() != nullptr && windowActive_;
  if (inputMethod_.focus) inputMethod_.focus(imFocused_);
}

void InputRouter::setWindowActive(bool active) {
  windowActive_ = active;
  updateInputMethodFocus();
}

void InputRouter::updateInputMethodFocus() {
  const bool focused = windowActive_ && ui::TextInput::beingEdited() != nullptr;
  if (focused == imFocused_) return;
  imFocused_ = focused;
  if (inputMethod_.focus) inputMethod_.focus(focused);
}

void InputRouter::resetComposition() {
  // Cleared here directly, so the marked text goes even where no `reset` is set.
  if (ui::TextInput* input = ui::TextInput::beingEdited()) input->setMarkedText({});
  if (inputMethod_.reset) inputMethod_.reset();
}

void InputRouter::setMarkedText(const std::string& text) {
  ui::TextInput* input = ui::TextInput::beingEdited();
  // While the refusal notice stands the input takes no typing, so composing text is not shown in
  // it either.
  if (!input || refusalNotice()) return;
  input->setMarkedText(text);
}

}  // namespace host
