// The driver's typing: into a text input through the keyboard's path, pastes, the return key.
#include "platform/testing/Driver.h"

#include "platform/testing/DriverInternal.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/TextField.h"

namespace testing {

using driver_internal::describe;
using driver_internal::quoted;

TapResult Driver::type(const std::shared_ptr<ui::View>& input, const std::string& text) {
  TapResult r;
  r.target = input;
  ui::TextInput* text_input = ui::TextInput::of(input.get());
  if (!text_input) {
    r.failure = TapFailure::notFound;
    r.reason = input ? describe(*input) + " is not a text input" : "no text input to type into";
    DriverFailure() << "type: " << r.reason;
    return r;
  }
  if (!input->isFirstResponder()) {
    r = tapImpl(input, {});
    if (!r.tapped) {
      r.reason = "cannot type into it: " + r.reason;
      DriverFailure() << "type: " << r.reason;
      return r;
    }
    if (!input->isFirstResponder()) {
      r.tapped = false;
      r.failure = TapFailure::noInteraction;
      r.reason = describe(*input) + " did not become first responder (its delegate or state refused)";
      DriverFailure() << "type: " << r.reason;
      return r;
    }
  }
  // A key the keyboard does not draw cannot be pressed: a test that types one types what no user can.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (ui::Keyboard::hasKeyFor(ui::Keyboard::keyboardType(), byte < 0x80 ? byte : 0x80)) continue;
    r.failure = TapFailure::refused;
    r.reason = "the keyboard of " + describe(*input) + " has no key " + quoted(text.substr(i, 1)) +
               " (paste() puts any text in)";
    DriverFailure() << "type: " << r.reason;
    return r;
  }
  text_input->insertText(text);
  r.tapped = true;
  r.reason = "typed into " + describe(*input);
  return r;
}

TapResult Driver::paste(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
  TapResult r = type(field, "");
  if (!r.tapped) return r;
  r.tapped = field->replaceCharactersInRange(ui::Range{0, ui::utf16Length(field->text())}, text);
  if (!r.tapped) r.failure = TapFailure::refused;
  r.reason = (r.tapped ? "pasted into " : "the paste was refused by ") + describe(*field);
  return r;
}

TapResult Driver::type(const std::string& wanted, const std::string& text) {
  for (auto& view : candidates(wanted)) {
    if (ui::TextInput::of(view.get())) return type(view, text);
  }
  TapResult r = notFound(wanted);
  r.reason = "no text input " + quoted(wanted) + ": " + r.reason;
  DriverFailure() << "type: " << r.reason;
  return r;
}

TapResult Driver::type(const std::string& text) {
  ui::View* current = ui::Responder::currentFirstResponderView();
  if (!current) {
    TapResult r;
    r.failure = TapFailure::notFound;
    r.reason = "no first responder to type " + quoted(text) + " into";
    DriverFailure() << "type: " << r.reason;
    return r;
  }
  return type(current->shared_from_this(), text);
}

bool Driver::pressReturn() {
  if (ui::TextInput* input = ui::TextInput::beingEdited()) {
    // A form may take the key to end editing instead of breaking the line; the key was pressed all the
    // same, as a key the delegate refuses while typing is.
    input->pressReturnKey();
    return true;
  }
  DriverFailure() << "pressReturn: no text input is first responder";
  return false;
}

void Driver::dismissKeyboard() {
  for (auto& w : windows()) w->endEditing(true);
}

}  // namespace testing
