#include "platform/host/input/KeyDelivery.h"

#include <utility>

#include "platform/host/input/InputMethodBridge.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/input/KeyMapping.h"
#include "platform/ui/focus/KeyboardFocus.h"

namespace host {

KeyDelivery::KeyDelivery(Parts parts, InputRouter& input, const ScreenFit& fit)
    : parts_(std::move(parts)), input_(input), fit_(fit) {
  // No input method on the controller: every key goes to ours in the order typed (see KeyHold).
  keys_ = gtk_event_controller_key_new();
  g_signal_connect(keys_, "key-pressed", G_CALLBACK(onKeyPressed), this);
  g_signal_connect(keys_, "key-released", G_CALLBACK(onKeyReleased), this);
  // On the window, before any widget: every key is the screen's (unless a live page holds them).
  gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(parts_.window, keys_);
  leftByPage_ = gtk_event_controller_key_new();
  g_signal_connect(leftByPage_, "key-pressed", G_CALLBACK(onKeyLeftByPage), this);
  gtk_event_controller_set_propagation_phase(leftByPage_, GTK_PHASE_BUBBLE);
  gtk_widget_add_controller(parts_.window, leftByPage_);
}

KeyDelivery::~KeyDelivery() {
  g_signal_handlers_disconnect_by_data(keys_, this);
  g_signal_handlers_disconnect_by_data(leftByPage_, this);
  inputMethod_.reset();
}

InputMethodBridge& KeyDelivery::inputMethod() {
  if (!inputMethod_) {
    inputMethod_ = std::make_unique<InputMethodBridge>(
        parts_.area, input_, fit_, [this] { parts_.changed(); },
        [this](GdkEvent* event) { return routeKey(event); },
        [this](GdkEvent* event) { return keyToPage(event); });
  }
  return *inputMethod_;
}

void KeyDelivery::placeInputMethod() {
  if (inputMethod_) inputMethod_->place();
}

// While a live page holds the keys our input method sees none of them: its context would take them
// first, and the engine brings its own for the page's fields.
bool KeyDelivery::followPageFocus() {
  keysToPage_ = ui::KeyboardFocus::shared().isPageFocused();
  return keysToPage_;
}

gboolean KeyDelivery::onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint,
                                   GdkModifierType state, gpointer data) {
  auto* self = static_cast<KeyDelivery*>(data);
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
  if (self->parts_.forReaders && self->parts_.forReaders(event)) return TRUE;
  if (self->followPageFocus()) {
    // Every key is the page's; Tab and Escape are noted, for what the page leaves of them.
    const KeyCommand command = keyCommandFor(keyval, state);
    if (command.kind == KeyCommand::Kind::key) {
      auto& keyboard = ui::KeyboardFocus::shared();
      if (command.key == InputRouter::Key::tab) keyboard.notePageKey(ui::KeyboardFocus::Key::tab);
      if (command.key == InputRouter::Key::backtab) keyboard.notePageKey(ui::KeyboardFocus::Key::backtab);
      if (command.key == InputRouter::Key::escape) keyboard.notePageKey(ui::KeyboardFocus::Key::escape);
    }
    return FALSE;
  }
  return event ? self->inputMethod().keyArrived(event) : self->routeKey(keyval, state);
}

// The input method decides on releases too (and may hold the keys behind one): they go the same way.
void KeyDelivery::onKeyReleased(GtkEventControllerKey* controller, guint, guint, GdkModifierType,
                                gpointer data) {
  auto* self = static_cast<KeyDelivery*>(data);
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
  if (self->parts_.forReaders && self->parts_.forReaders(event)) return;
  if (self->keysToPage_) return;
  if (event) self->inputMethod().keyArrived(event);
}

// After the page: an Escape the page left (no pick list or dialog of its own took it) presses the
// screen's back arrow, as a browser leaves a page.
gboolean KeyDelivery::onKeyLeftByPage(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                                      gpointer data) {
  auto* self = static_cast<KeyDelivery*>(data);
  const KeyCommand command = keyCommandFor(keyval, state);
  if (!self->keysToPage_ || command.kind != KeyCommand::Kind::key || command.key != InputRouter::Key::escape)
    return FALSE;
  const bool handled = ui::KeyboardFocus::shared().pressKey(ui::KeyboardFocus::Key::escape);
  self->parts_.changed();
  return handled;
}

// A key held behind the input method's decision whose turn came after a key before it (a Tab) gave a
// live page the keys: it is delivered again, and goes to the page as a key typed now would. False where
// the keys are still the screen's.
bool KeyDelivery::keyToPage(GdkEvent* event) {
  if (!followPageFocus()) return false;
  gdk_display_put_event(gdk_event_get_display(event), event);
  return true;
}

// A key the input method passed back, for the screen: true when the screen took it.
bool KeyDelivery::routeKey(GdkEvent* event) {
  if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return false;
  return routeKey(gdk_key_event_get_keyval(event), gdk_event_get_modifier_state(event));
}

bool KeyDelivery::routeKey(guint keyval, GdkModifierType state) {
  const KeyCommand command = keyCommandFor(keyval, state);
  bool handled = false;
  switch (command.kind) {
    case KeyCommand::Kind::none:
      return false;
    case KeyCommand::Kind::paste:
      parts_.paste();
      return true;
    case KeyCommand::Kind::copy:
    case KeyCommand::Kind::cut: {
      const bool cut = command.kind == KeyCommand::Kind::cut;
      if (auto text = cut ? input_.cutSelection() : input_.copySelection())
        gdk_clipboard_set_text(gtk_widget_get_clipboard(parts_.area), text->c_str());
      parts_.changed();
      return true;
    }
    case KeyCommand::Kind::key:
      handled = input_.pressKey(command.key, command.shift);
      break;
  }
  placeInputMethod();
  parts_.changed();
  return handled;
}

}  // namespace host
