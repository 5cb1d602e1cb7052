#include "platform/host/input/InputMethodBridge.h"

#include <algorithm>
#include <cmath>

#include "platform/host/paint/ScreenFit.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"

namespace host {

namespace {

// What the input method is told an input takes, as GTK's own entries tell it: a password field also
// asks it to keep nothing (no learning, no candidates on show).
std::pair<GtkInputPurpose, GtkInputHints> toolkitPurpose(InputRouter::InputPurpose purpose) {
  switch (purpose) {
    case InputRouter::InputPurpose::password:
      return {GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE};
    case InputRouter::InputPurpose::digits:
      return {GTK_INPUT_PURPOSE_DIGITS, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::number:
      return {GTK_INPUT_PURPOSE_NUMBER, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::phone:
      return {GTK_INPUT_PURPOSE_PHONE, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::freeForm:
      break;
  }
  return {GTK_INPUT_PURPOSE_FREE_FORM, GTK_INPUT_HINT_NONE};
}

// A press of a key that types a character (a letter, a digit, a space), with no Ctrl, Alt or Super.
bool typesText(GdkEvent* event) {
  if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return false;
  if (gdk_event_get_modifier_state(event) & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK)) return false;
  const gunichar c = gdk_keyval_to_unicode(gdk_key_event_get_keyval(event));
  return c != 0 && g_unichar_isprint(c);
}

}  // namespace

InputMethodBridge::InputMethodBridge(GtkWidget* widget, InputRouter& input, const ScreenFit& fit,
                                     std::function<void()> changed, std::function<bool(GdkEvent*)> route,
                                     std::function<bool(GdkEvent*)> elsewhere)
    : input_(input),
      fit_(fit),
      changed_(std::move(changed)),
      im_(gtk_im_multicontext_new()),
      route_(std::move(route)),
      hold_(
          [this](const HeldEvent& key) {
            // The editing a letter brings back has the input method's focus before the letter goes to it.
            if (typesText(key.event)) input_.resumeEditingForKey();
            return gtk_im_context_filter_keypress(im_, key.event) ? KeyHold<HeldEvent>::Answer::taken
                                                                  : KeyHold<HeldEvent>::Answer::passedBack;
          },
          [this](const HeldEvent& key) { return route_ && route_(key.event); },
          [elsewhere = std::move(elsewhere)](const HeldEvent& key) {
            return elsewhere && elsewhere(key.event);
          }) {
  gtk_im_context_set_client_widget(im_, widget);
  input_.setInputMethod({[this](InputRouter::InputPurpose purpose) { editingBegan(purpose); },
                         [this] { reset(); }, [this](bool focused) { setFocused(focused); }});
  g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
}

InputMethodBridge::~InputMethodBridge() {
  input_.setInputMethod({});
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_widget(im_, nullptr);
  g_clear_object(&im_);
}

// An input's editing began: the input method starts afresh, knowing what the input takes.
void InputMethodBridge::editingBegan(InputRouter::InputPurpose purpose) {
  gtk_im_context_reset(im_);
  const auto [inputPurpose, hints] = toolkitPurpose(purpose);
  g_object_set(im_, "input-purpose", inputPurpose, "input-hints", hints, nullptr);
  place();
}

void InputMethodBridge::reset() {
  gtk_im_context_reset(im_);
}

void InputMethodBridge::place() {
  ui::TextInput* edited = ui::TextInput::beingEdited();
  if (!edited) return;
  ui::View* input = &edited->textInputView();
  // At the caret, where the composing text shows; beside the whole input when it has none.
  ui::Rect at = edited->caretRect();
  if (at.height() <= 0) at = input->bounds();
  // In the screen's points (a window of its own, an alert's, may stand away from the screen's corner),
  // then in the drawing area's pixels, rounded outwards so the rectangle holds the whole caret.
  ui::Rect onScreen = input->convertRectToView(at, nullptr);
  if (auto window = input->window())
    onScreen = ui::Rect(onScreen.x() + window->frame().x(), onScreen.y() + window->frame().y(),
                        onScreen.width(), onScreen.height());
  const ui::Rect r = fit_.toWindow(onScreen);
  const int x = static_cast<int>(std::floor(r.x()));
  const int y = static_cast<int>(std::floor(r.y()));
  const GdkRectangle area{x, y, std::max(1, static_cast<int>(std::ceil(r.maxX())) - x),
                          std::max(1, static_cast<int>(std::ceil(r.maxY())) - y)};
  // Told only of a move: an input method's module may pass each call on to its daemon.
  if (told_ && area.x == caretArea_.x && area.y == caretArea_.y && area.width == caretArea_.width &&
      area.height == caretArea_.height)
    return;
  told_ = true;
  caretArea_ = area;
  gtk_im_context_set_cursor_location(im_, &caretArea_);
}

bool InputMethodBridge::keyArrived(GdkEvent* event) {
  return hold_.arrive(HeldEvent(event));
}

void InputMethodBridge::setFocused(bool focused) {
  focused_ = focused;
  focused ? gtk_im_context_focus_in(im_) : gtk_im_context_focus_out(im_);
}

void InputMethodBridge::showPreedit(const std::string& text) {
  input_.setMarkedText(text);
  place();
  if (changed_) changed_();
}

std::pair<GtkInputPurpose, GtkInputHints> InputMethodBridge::purposeAndHints() const {
  GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
  GtkInputHints hints = GTK_INPUT_HINT_NONE;
  g_object_get(im_, "input-purpose", &purpose, "input-hints", &hints, nullptr);
  return {purpose, hints};
}

// The input method's text before it commits shows at the caret.
void InputMethodBridge::onPreeditChanged(GtkIMContext* context, gpointer data) {
  auto* self = static_cast<InputMethodBridge*>(data);
  char* preedit = nullptr;
  gtk_im_context_get_preedit_string(context, &preedit, nullptr, nullptr);
  self->showPreedit(preedit ? preedit : "");
  g_free(preedit);
}

void InputMethodBridge::onCommit(GtkIMContext*, const char* text, gpointer data) {
  auto* self = static_cast<InputMethodBridge*>(data);
  if (text) self->input_.commitText(text);
  self->place();
  if (self->changed_) self->changed_();
}

}  // namespace host
