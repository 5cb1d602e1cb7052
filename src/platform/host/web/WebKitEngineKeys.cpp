// A live page's keys: the focus given and taken with the toolkit's, the ends of the page's Tab order told
// by a script of the engine's own, and whether the page's focused control is a password field.
#include "platform/host/web/WebKitEngineInternal.h"

#include "platform/base/RunLoop.h"
#include "platform/host/web/PageScripts.h"
#include "platform/ui/focus/KeyboardFocus.h"

namespace host {

bool WebKitEngine::takesKeys() const {
  return pageGuarded() && placed_ && gtk_widget_get_visible(GTK_WIDGET(view_));
}

void WebKitEngine::focusPage(bool forward) {
  GtkWidget* widget = GTK_WIDGET(view_);
  if (gtk_widget_has_focus(widget)) return;
  gtk_widget_grab_focus(widget);
  // The engine gives the page the keys without focusing any of its controls: the page's own order
  // starts at its first control, or its last going backwards, as a browser's Tab into a page does. A
  // page with no control of its own (an article) is no stop: the focus goes on past it, where a ring shows.
  const std::string script = focusEndControlScript(forward);
  std::weak_ptr<bool> alive = alive_;
  evaluateScript(script, [this, alive, forward](std::optional<std::string> answer) {
    if (!alive.lock() || answer != "none") return;
    passEnd(forward);
  });
}

void WebKitEngine::watchPageEnds() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  webkit_user_content_manager_register_script_message_handler(content, kPageEndsMessage, kPageEndsWorld);
  g_signal_connect(content, (std::string("script-message-received::") + kPageEndsMessage).c_str(),
                   G_CALLBACK(onPageEnd), this);
  const std::string source = pageEndsScript();
  WebKitUserScript* script = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kPageEndsWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void WebKitEngine::onPageEnd(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  char* text = jsc_value_to_string(value);
  const std::string said = text ? text : "";
  g_free(text);
  if (said == "secret" || said == "plain") {
    self->editsSecret_ = said == "secret";
    return;
  }
  self->passEnd(said != "back");
}

void WebKitEngine::passEnd(bool forward) {
  auto& keyboard = ui::KeyboardFocus::shared();
  keyboard.notePageKey(forward ? ui::KeyboardFocus::Key::tab : ui::KeyboardFocus::Key::backtab);
  keyboard.pageLetFocusGo(owner_);
  base::RunLoop::main().post([] {});
}

void WebKitEngine::unfocusPage() {
  if (!gtk_widget_has_focus(GTK_WIDGET(view_)) || !engines().overlay) return;
  if (GtkWidget* screen = gtk_overlay_get_child(engines().overlay)) gtk_widget_grab_focus(screen);
}

void WebKitEngine::onFocusEnter(GtkEventControllerFocus*, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  ui::KeyboardFocus::shared().pageTookFocus(self->owner_);
  // The screen's ring moved off: a turn of the client's loop draws it.
  base::RunLoop::main().post([] {});
}

void WebKitEngine::onFocusLeave(GtkEventControllerFocus*, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  ui::KeyboardFocus::shared().pageLetFocusGo(self->owner_);
  base::RunLoop::main().post([] {});
}

void WebKitEngine::keepFocus() {
  auto& keyboard = ui::KeyboardFocus::shared();
  GtkWidget* widget = GTK_WIDGET(view_);
  if (keyboard.isPageFocused() && keyboard.focusedView().get() == &owner_ && !gtk_widget_has_focus(widget))
    gtk_widget_grab_focus(widget);
}

}  // namespace host
