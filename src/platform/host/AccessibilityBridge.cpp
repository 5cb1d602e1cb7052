#include "platform/host/AccessibilityBridge.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Text.h"
#include "platform/host/InputRouter.h"
#include "platform/host/ScreenFit.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/MessageHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// The entry a stand-in's inner text widget belongs to.
constexpr const char* kEntryKey = "qinglan-stand-in";

// Only the button and label kinds are made with this role; entries, sliders and images are created
// by their own constructors in make() and keep the role of their widget.
GtkAccessibleRole toolkitRole(ProxyRole role) {
  switch (role) {
    case ProxyRole::pushButton:
      return GTK_ACCESSIBLE_ROLE_BUTTON;
    case ProxyRole::tab:
      return GTK_ACCESSIBLE_ROLE_TAB;
    case ProxyRole::link:
      return GTK_ACCESSIBLE_ROLE_LINK;
    case ProxyRole::checkBox:
      return GTK_ACCESSIBLE_ROLE_CHECKBOX;
    case ProxyRole::text:
    case ProxyRole::passwordText:
      return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
    case ProxyRole::slider:
      return GTK_ACCESSIBLE_ROLE_SLIDER;
    case ProxyRole::heading:
      return GTK_ACCESSIBLE_ROLE_HEADING;
    case ProxyRole::image:
      return GTK_ACCESSIBLE_ROLE_IMG;
    case ProxyRole::alert:
      return GTK_ACCESSIBLE_ROLE_ALERT;
    case ProxyRole::label:
      break;
  }
  return GTK_ACCESSIBLE_ROLE_LABEL;
}

bool isInside(GtkWidget* widget, GtkWidget* ancestor) {
  return widget && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
}

// What an alert or sheet on screen says, or the message overlay while it shows, and where.
struct AlertOnScreen {
  std::string text;
  ui::Rect frame;
  std::shared_ptr<ui::View> modal;  // null for the overlay
};
// A notice of the overlay wins over a modal view. For a modal, the labels of its elements that
// can't take the focus are joined in order, so "Delete?" and "No undo" become "Delete?，No undo". A
// modal without such labels comes back with an empty text but its view set, and with neither on
// screen all is empty.
AlertOnScreen alertOnScreen(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  // The overlay spinning is a busy state, not something to say.
  if (std::string notice = ui::accessibilityNotice(); !notice.empty()) {
    auto hud = ui::MessageHUD::shared();
    return {notice, hud->convertRectToView(hud->bounds(), nullptr), nullptr};
  }
  auto modal = ui::accessibilityModalView(windows);
  if (!modal) return {};
  std::string text;
  for (const auto& element : ui::accessibilityElementsInside(*modal)) {
    if (element.isFocusable() || element.label.empty()) continue;
    if (!text.empty()) text += "，";
    text += element.label;
  }
  return {text, modal->convertRectToView(modal->bounds(), nullptr), modal};
}

// The controller whose screen is in front, in the front-most window that shows one.
std::shared_ptr<ui::ViewController> screenInFront(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  // The list runs from back to front, so it is walked from its end; a window without a visible
  // controller is passed over.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto controller = (*it)->visibleViewController()) return controller;
  return nullptr;
}

// Compares owners rather than addresses, so it also works once the objects are gone: a new object
// at a dead one's address still counts as different. Two pointers that never had an object count
// as the same, which callers must rule out where it matters.
template <typename T>
bool sameObject(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Keys are the picture's: a stand-in that has the toolkit's focus never acts on one itself.
gboolean swallowKey(GtkEventControllerKey*, guint, guint, GdkModifierType, gpointer) {
  return TRUE;
}

}  // namespace

AccessibilityBridge::AccessibilityBridge(GtkOverlay* overlay, GtkWidget* picture, const ScreenFit& fit,
                                         InputRouter& input, std::function<void()> changed,
                                         std::function<void()> refocusInputMethod)
    : picture_(picture),
      fit_(fit),
      input_(input),
      changed_(std::move(changed)),
      refocusInputMethod_(std::move(refocusInputMethod)) {
  layer_ = gtk_fixed_new();
  gtk_widget_set_can_target(layer_, FALSE);
  gtk_overlay_add_overlay(overlay, layer_);
  GtkEventController* keys = gtk_event_controller_key_new();
  // The capture phase runs from the window down to the focused widget, so the layer stops a key
  // before a button or entry within it can act on it.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(swallowKey), nullptr);
  gtk_widget_add_controller(layer_, keys);
  // A title, an alert or an entry given the focus is read, not selected (the reader would say so).
  g_object_set(gtk_widget_get_settings(layer_), "gtk-label-select-on-focus", FALSE,
               "gtk-entry-select-on-focus", FALSE, nullptr);
  // The picture itself says nothing the stand-ins do not.
  gtk_accessible_update_state(GTK_ACCESSIBLE(picture_), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  // Needs layer_ for its settings, and comes before the return below so that contrast is followed
  // even when the toolkit's accessibility is turned off.
  watchContrast();
  const char* toolkit = std::getenv("GTK_A11Y");
  if (toolkit && std::string(toolkit) == "none") return;
  // Asked without waiting, so the window's start never waits for the bus; no bus, no reader.
  cancellable_ = g_cancellable_new();
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, "org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Status", cancellable_, onStatusProxy, this);
}

void AccessibilityBridge::onStatusProxy(GObject*, GAsyncResult* result, gpointer data) {
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!proxy) return;  // cancelled (the bridge is gone) or no session bus
  // The bridge may be touched only after the test above: a cancelled request still calls back,
  // possibly after the destructor has run, and data then points to freed memory.
  auto* self = static_cast<AccessibilityBridge*>(data);
  self->status_ = proxy;
  g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(onStatusChanged), self);
  // The launcher may start later (a reader turned on): its properties come with it.
  g_signal_connect_swapped(
      proxy, "notify::g-name-owner",
      G_CALLBACK(+[](gpointer data) { static_cast<AccessibilityBridge*>(data)->readStatus(); }), self);
  self->readStatus();
}

void AccessibilityBridge::onStatusChanged(GDBusProxy*, GVariant*, GStrv, gpointer data) {
  static_cast<AccessibilityBridge*>(data)->readStatus();
}

// Either property is enough. The values come from the proxy's cache, so nothing waits on the bus;
// a property that is missing, as when the service has no owner, counts as off.
void AccessibilityBridge::readStatus() {
  bool on = false;
  for (const char* name : {"IsEnabled", "ScreenReaderEnabled"}) {
    if (GVariant* value = g_dbus_proxy_get_cached_property(status_, name)) {
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) on = on || g_variant_get_boolean(value);
      g_variant_unref(value);
    }
  }
  setActive(on);
}

void AccessibilityBridge::setActive(bool active) {
  if (active == active_) return;
  // Set before sync(), which returns at once while the bridge is inactive.
  active_ = active;
  // An entry stand-in with the focus would blink its invisible caret, and every blink is a frame of the
  // window: the picture's next frame would wait for the toolkit's next refresh (a key shown 10 ms late).
  // The desktop's own blinking comes back when no reader is on.
  GtkSettings* settings = gtk_widget_get_settings(layer_);
  if (active) {
    g_object_get(settings, "gtk-cursor-blink", &blinkWas_, nullptr);
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
    sync();
  } else {
    g_object_set(settings, "gtk-cursor-blink", blinkWas_, nullptr);
    removeAll();
  }
}

void AccessibilityBridge::watchContrast() {
  const auto read = +[](gpointer data) { static_cast<AccessibilityBridge*>(data)->readContrast(); };
  g_signal_connect_swapped(gtk_widget_get_settings(layer_), "notify::gtk-theme-name", G_CALLBACK(read), this);
  // The desktop's schemas may not be installed: no setting then, only the theme.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // g_settings_new ends the program when a schema isn't installed, and so does reading a key the
  // schema lacks. Both are looked up first, and a11ySettings_ stays null unless both exist.
  if (GSettingsSchema* schema =
          source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.a11y.interface", TRUE)
                 : nullptr) {
    if (g_settings_schema_has_key(schema, "high-contrast")) {
      a11ySettings_ = g_settings_new("org.gnome.desktop.a11y.interface");
      g_signal_connect_swapped(a11ySettings_, "changed::high-contrast", G_CALLBACK(read), this);
    }
    g_settings_schema_unref(schema);
  }
  readContrast();
}

// The desktop's setting or the theme's name can each turn contrast on: "HighContrastInverse" does
// so even with the setting off. Nothing happens unless the result differs from what the ui already
// has, so unrelated theme changes cost no redraw.
void AccessibilityBridge::readContrast() {
  bool on = a11ySettings_ && g_settings_get_boolean(a11ySettings_, "high-contrast");
  gchar* theme = nullptr;
  g_object_get(gtk_widget_get_settings(layer_), "gtk-theme-name", &theme, nullptr);
  if (theme && std::string_view(theme).find("HighContrast") != std::string_view::npos) on = true;
  g_free(theme);
  if (on == ui::isHighContrast()) return;
  ui::setHighContrast(on);
  // The views' drawn contents depend on the contrast, so the whole tree of each window is marked.
  // The lambda receives itself as an argument because it can't name itself inside its own body.
  const auto redraw = [](const auto& self, ui::View& view) -> void {
    view.setNeedsDisplay();
    for (const auto& child : view.subviews()) self(self, *child);
  };
  for (const auto& window : ui::Application::shared().windows())
    if (window) redraw(redraw, *window);
  if (changed_) changed_();
}

AccessibilityBridge::~AccessibilityBridge() {
  g_signal_handlers_disconnect_by_data(gtk_widget_get_settings(layer_), this);
  if (a11ySettings_) {
    g_signal_handlers_disconnect_by_data(a11ySettings_, this);
    g_object_unref(a11ySettings_);
  }
  if (cancellable_) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  if (status_) {
    g_signal_handlers_disconnect_by_data(status_, this);
    g_object_unref(status_);
  }
  if (afterPaint_ != 0) g_signal_handler_disconnect(frameClock_, afterPaint_);
  removeAll();
  if (GtkWidget* parent = gtk_widget_get_parent(layer_))
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), layer_);
}

void AccessibilityBridge::sync() {
  if (!active_) return;
  const auto windows = ui::accessibilityWindows();
  const AlertOnScreen alert = alertOnScreen(windows);
  std::vector<StandInPlan> plans =
      proxiesFor(ui::accessibilityElements(windows), alert.text, alert.frame, alert.modal != nullptr);
  // With a text to say, the alert's plan is expected at the front of the list. It gets the modal
  // view as its identity, so two alerts with the same words are still told apart. The overlay's
  // notice has no view and is left as it is.
  if (!alert.text.empty() && alert.modal) {
    // Each alert or sheet is an object of its own, so the next one is announced as it appears.
    plans.front().view = alert.modal;
    plans.front().id = alert.modal.get();
  }
  std::weak_ptr<ui::ViewController> screen = screenInFront(windows);
  const bool screenChanged = !sameObject(screen, screen_);
  screen_ = screen;
  const bool hadModal =
      !standIns_.empty() && standIns_.front().plan.kind == ProxyKind::alert && standIns_.front().plan.modal;
  const bool hasModal = !plans.empty() && plans.front().kind == ProxyKind::alert && plans.front().modal;
  const bool alertAppeared = hasModal && !(hadModal && plans.front().sameStandIn(standIns_.front().plan));
  // Remembered before the screen beneath the alert, and the focused stand-in with it, goes.
  if (alertAppeared && !hadModal) remembered_ = focusedElement();
  follow(plans, screenChanged);
  moveFocus(screenChanged, alertAppeared, hadModal && !hasModal);
  announce(alert.modal ? std::string() : alert.text);
  if (const bool busy = ui::accessibilityBusy(windows); busy != busy_) {
    busy_ = busy;
    gtk_accessible_update_state(GTK_ACCESSIBLE(layer_), GTK_ACCESSIBLE_STATE_BUSY, busy, -1);
  }
}

void AccessibilityBridge::announce(const std::string& notice) {
  GtkRoot* root = gtk_widget_get_root(layer_);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  const StandIn* carrier = nullptr;
  // The stored pointer is only compared with the widgets that exist now and isn't used until a
  // match is found.
  for (const auto& standIn : standIns_)
    if (standIn.widget == noticeCarrier_) carrier = &standIn;
  if (noticeCarrier_ && !carrier) noticeCarrier_ = nullptr;  // it went with its element
  const auto giveBack = [&] {
    if (carrier)
      gtk_accessible_update_property(GTK_ACCESSIBLE(carrier->widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                     carrier->plan.description.c_str(), -1);
    noticeCarrier_ = nullptr;
  };
  if (notice.empty()) {
    announced_.clear();
    // Given back once the reader would not say it again: its own description is empty, or the focus left.
    if (carrier && (carrier->plan.description.empty() || !isInside(focus, carrier->widget))) giveBack();
    return;
  }
  // sync() can run many times while the overlay shows, and the same text isn't set again. An empty
  // notice clears announced_, so the same words shown later are announced anew.
  if (notice == announced_) return;
  announced_ = notice;
  giveBack();
  for (const auto& standIn : standIns_) {
    if (standIn.plan.kind == ProxyKind::alert || !isInside(focus, standIn.widget)) continue;
    noticeCarrier_ = standIn.widget;
    gtk_accessible_update_property(GTK_ACCESSIBLE(standIn.widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   notice.c_str(), -1);
    return;
  }
}

void AccessibilityBridge::follow(const std::vector<StandInPlan>& plans, bool screenChanged) {
  std::vector<StandInPlan> was;
  was.reserve(standIns_.size());
  for (const auto& standIn : standIns_) was.push_back(standIn.plan);
  std::vector<std::optional<std::size_t>> kept = keptStandIns(was, plans);
  // A new screen's title is a new object even where its bar is the old one's, so the focus that goes to
  // it is an event the reader speaks.
  if (screenChanged) {
    for (std::size_t j = 0; j < plans.size(); ++j)
      if (plans[j].role == ProxyRole::heading) kept[j].reset();
  }
  std::vector<bool> keep(standIns_.size(), false);
  for (const auto& k : kept)
    if (k) keep[*k] = true;
  for (std::size_t i = 0; i < standIns_.size(); ++i)
    if (!keep[i]) remove(standIns_[i]);
  std::vector<StandIn> next;
  next.reserve(plans.size());
  GtkWidget* previous = nullptr;
  for (std::size_t j = 0; j < plans.size(); ++j) {
    StandIn standIn;
    if (kept[j]) {
      standIn = standIns_[*kept[j]];
      if (!(standIn.plan == plans[j])) update(standIn, plans[j], false);
    } else {
      standIn.plan = plans[j];
      standIn.widget = make(plans[j]);
      // Invisible but still shown as far as the toolkit is concerned: a hidden widget could not
      // take the focus and would be missing from what the reader sees.
      gtk_widget_set_opacity(standIn.widget, 0);
      // The position is provisional; the forced update below ends in place(), which sets the real
      // one.
      gtk_fixed_put(GTK_FIXED(layer_), standIn.widget, 0, 0);
      update(standIn, plans[j], true);
    }
    // The toolkit's order is the reading order; a stand-in already in its place is left alone.
    if (gtk_widget_get_prev_sibling(standIn.widget) != previous)
      gtk_widget_insert_after(standIn.widget, layer_, previous);
    previous = standIn.widget;
    next.push_back(std::move(standIn));
  }
  standIns_ = std::move(next);
}

void AccessibilityBridge::remove(const StandIn& standIn) {
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(layer_));
  // Taking a focused stand-in away would leave the window's focus nowhere: the picture has it meanwhile.
  if (isInside(focus, standIn.widget)) gtk_widget_grab_focus(picture_);
  // Both are bare pointers that don't keep the widget alive. Left set, they could match a later
  // widget made at the same address.
  if (standIn.widget == chosen_) chosen_ = nullptr;
  if (standIn.widget == noticeCarrier_) noticeCarrier_ = nullptr;
  // An entry's editing handlers sit on its inner text widget, so disconnecting from the entry
  // alone would leave them behind.
  if (GTK_IS_EDITABLE(standIn.widget)) {
    if (GtkEditable* inner = gtk_editable_get_delegate(GTK_EDITABLE(standIn.widget)))
      g_signal_handlers_disconnect_by_data(inner, this);
  }
  g_signal_handlers_disconnect_by_data(standIn.widget, this);
  gtk_fixed_remove(GTK_FIXED(layer_), standIn.widget);
}

// Puts the sync off until the frame is painted, and lets several requests before then share one.
// Without a frame clock there is no frame to wait for, so it syncs at once.
void AccessibilityBridge::syncAfterFrame() {
  if (!active_ || afterPaint_ != 0) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(layer_);
  if (!clock) return sync();
  frameClock_ = clock;
  afterPaint_ = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), this);
}

void AccessibilityBridge::onAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  g_signal_handler_disconnect(clock, self->afterPaint_);
  // Cleared before sync(), so that a request made during it can arrange the next one.
  self->afterPaint_ = 0;
  self->frameClock_ = nullptr;
  self->sync();
}

// Plans keep their frames in the ui's coordinates, so a change in how the picture fits the window
// needs only new places, not new plans.
void AccessibilityBridge::refit() {
  if (!active_) return;
  for (const auto& standIn : standIns_) place(standIn);
}

void AccessibilityBridge::removeAll() {
  for (const auto& standIn : standIns_) remove(standIn);
  standIns_.clear();
  // Forgotten so that the next activation treats the screen in front as new and its title can be
  // given the focus again.
  screen_.reset();
}

GtkWidget* AccessibilityBridge::make(const StandInPlan& plan) {
  GtkWidget* widget = nullptr;
  switch (plan.kind) {
    case ProxyKind::button:
      widget = GTK_WIDGET(g_object_new(GTK_TYPE_BUTTON, "accessible-role", toolkitRole(plan.role), nullptr));
      g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), this);
      break;
    case ProxyKind::entry:
    case ProxyKind::passwordEntry: {
      widget = plan.kind == ProxyKind::entry ? gtk_entry_new() : gtk_password_entry_new();
      g_signal_connect(widget, "activate", G_CALLBACK(onActivate), this);
      GtkEditable* inner = gtk_editable_get_delegate(GTK_EDITABLE(widget));
      // The editing signals come from the inner text widget, while standIns_ holds the entry. This
      // link leads back from one to the other in editedThrough().
      g_object_set_data(G_OBJECT(inner), kEntryKey, widget);
      g_signal_connect(inner, "insert-text", G_CALLBACK(onInsertText), this);
      g_signal_connect(inner, "delete-text", G_CALLBACK(onDeleteText), this);
      break;
    }
    case ProxyKind::slider:
      // The scale only senses direction: it rests at 1, a step up gives 2 and a step down 0. The
      // value read out is set as text in update(). Resting it before the handler is connected
      // keeps this first change from counting as a step.
      widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 2, 1);
      gtk_range_set_value(GTK_RANGE(widget), 1);
      g_signal_connect(widget, "value-changed", G_CALLBACK(onValueChanged), this);
      break;
    case ProxyKind::image:
      widget = gtk_image_new();
      break;
    case ProxyKind::label:
    case ProxyKind::alert:
      widget = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", toolkitRole(plan.role), nullptr));
      // A title or an alert takes the focus when it comes (the reader says what it has the focus of); a
      // label takes it only where it can be selected.
      if (plan.role == ProxyRole::heading || plan.kind == ProxyKind::alert) {
        gtk_label_set_selectable(GTK_LABEL(widget), TRUE);
        gtk_widget_set_focusable(widget, TRUE);
      }
      break;
  }
  return widget;
}

void AccessibilityBridge::update(StandIn& standIn, const StandInPlan& plan, bool force) {
  GtkWidget* widget = standIn.widget;
  const StandInPlan& was = standIn.plan;
  syncing_ = true;
  if (force || plan.name != was.name || plan.description != was.description) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, plan.name.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, plan.description.c_str(), -1);
  }
  if (force || plan.text != was.text) {
    switch (plan.kind) {
      case ProxyKind::entry:
      case ProxyKind::passwordEntry: {
        // The piece that changed, as the toolkit's own entry sends a key: the reader hears what was typed.
        const TextEdit edit = textEdit(gtk_editable_get_text(GTK_EDITABLE(widget)), plan.text);
        const int at = static_cast<int>(edit.at);
        if (edit.deleted > 0)
          gtk_editable_delete_text(GTK_EDITABLE(widget), at, at + static_cast<int>(edit.deleted));
        int position = at;
        if (!edit.inserted.empty())
          gtk_editable_insert_text(GTK_EDITABLE(widget), edit.inserted.c_str(),
                                   static_cast<int>(edit.inserted.size()), &position);
        break;
      }
      case ProxyKind::slider:
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT,
                                       plan.text.c_str(), -1);
        break;
      case ProxyKind::label:
      case ProxyKind::alert:
        gtk_label_set_text(GTK_LABEL(widget), plan.text.c_str());
        break;
      case ProxyKind::button:
      case ProxyKind::image:
        break;
    }
  }
  if (plan.kind == ProxyKind::entry || plan.kind == ProxyKind::passwordEntry) {
    // The caret where the input has it, for the reader to follow.
    auto view = plan.view.lock();
    const ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
    if (input && input->isEditingText()) {
      // The input counts in its own offsets and the toolkit in characters, so the end of the
      // selection is converted. This follows the text edit above, since the position must exist in
      // the new text.
      const std::size_t caret = base::characterOffsetOfNs(input->text(), input->selectedRange().end());
      gtk_editable_set_position(GTK_EDITABLE(widget), static_cast<int>(caret));
    }
  }
  if (force || plan.checked != was.checked || plan.selected != was.selected || plan.enabled != was.enabled) {
    if (plan.role == ProxyRole::checkBox) {
      gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_CHECKED,
                                  plan.checked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                  -1);
    }
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_SELECTED, plan.selected,
                                GTK_ACCESSIBLE_STATE_DISABLED, !plan.enabled, -1);
    gtk_widget_set_sensitive(widget, plan.enabled);
  }
  syncing_ = false;
  // was refers to standIn.plan itself, so the frames must be compared before the new plan is
  // stored; afterwards they would be equal and the widget would stay where it was.
  const bool moved = force || !(plan.frame == was.frame);
  standIn.plan = plan;
  if (moved) place(standIn);
}

void AccessibilityBridge::place(const StandIn& standIn) {
  const ui::Rect r = fit_.toWindow(standIn.plan.frame);
  // Fractions are cut off, so a width of 120.7 asks for 120, and a frame narrower than one pixel
  // still asks for 1.
  gtk_widget_set_size_request(standIn.widget, std::max(1, static_cast<int>(r.width())),
                              std::max(1, static_cast<int>(r.height())));
  gtk_fixed_move(GTK_FIXED(layer_), standIn.widget, r.x(), r.y());
}

void AccessibilityBridge::moveFocus(bool screenChanged, bool alertAppeared, bool alertWent) {
  GtkRoot* root = gtk_widget_get_root(layer_);
  if (!root) return;
  GtkWidget* focus = gtk_root_get_focus(root);
  const auto focused = ui::KeyboardFocus::shared().focusedView();
  FocusSituation situation;
  situation.alertAppeared = alertAppeared;
  situation.alertWent = alertWent;
  situation.screenChanged = screenChanged;
  situation.keyboardMoved = !sameObject(std::weak_ptr<ui::View>(focused), keyboardWas_);
  keyboardWas_ = focused;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < standIns_.size(); ++i) {
    const StandIn& standIn = standIns_[i];
    if (standIn.plan.kind == ProxyKind::alert) continue;
    // The test for an expired pointer matters: an empty remembered_ would count as the same object
    // as a plan that has no view.
    if (!remembered_.expired() && sameObject(standIn.plan.view, remembered_)) situation.remembered = i;
    if (focused && standIn.plan.id == focused.get()) situation.keyboard = i;
    if (!situation.title && standIn.plan.role == ProxyRole::heading) situation.title = i;
    if (!first) first = i;
    if (standIn.widget == chosen_ && isInside(focus, standIn.widget)) situation.onChosen = true;
  }
  if (!situation.title) situation.title = first;
  // The loop skips alerts, so a chosen alert, which stands first, is checked here.
  if (chosen_ && !standIns_.empty() && standIns_.front().widget == chosen_ && isInside(focus, chosen_))
    situation.onChosen = true;
  const FocusTarget target = focusAfterSync(situation);
  if (alertWent) remembered_.reset();
  switch (target.kind) {
    case FocusTarget::Kind::stay:
      return;
    case FocusTarget::Kind::picture:
      chosen_ = nullptr;
      if (isInside(focus, layer_) && focus != layer_) gtk_widget_grab_focus(picture_);
      return;
    case FocusTarget::Kind::standIn:
      break;
  }
  const StandIn& standIn = standIns_[target.index];
  chosen_ = target.chosen ? standIn.widget : nullptr;
  if (isInside(focus, standIn.widget)) return;
  gtk_widget_grab_focus(standIn.widget);
  // Must follow the grab, because an entry brings in its own input method context as it gains the
  // focus.
  if (refocusInputMethod_ &&
      (standIn.plan.kind == ProxyKind::entry || standIn.plan.kind == ProxyKind::passwordEntry))
    refocusInputMethod_();
}

std::shared_ptr<ui::View> AccessibilityBridge::focusedElement() const {
  GtkRoot* root = gtk_widget_get_root(layer_);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  for (const auto& standIn : standIns_)
    if (isInside(focus, standIn.widget)) return standIn.plan.view.lock();
  return nullptr;
}

// The result points into standIns_ and is good only until follow() or removeAll() changes that
// list.
const AccessibilityBridge::StandIn* AccessibilityBridge::standInOf(GtkWidget* widget) const {
  for (const auto& standIn : standIns_)
    if (standIn.widget == widget) return &standIn;
  return nullptr;
}

ui::TextInput* AccessibilityBridge::beginEditing(const StandIn& standIn) {
  auto view = standIn.plan.view.lock();
  ui::TextInput* input = view ? ui::TextInput::of(view.get()) : nullptr;
  if (!input) return nullptr;
  if (!input->isEditingText()) ui::KeyboardFocus::shared().focus(view, ui::accessibilityWindows());
  return input->isEditingText() ? input : nullptr;
}

ui::TextInput* AccessibilityBridge::editedThrough(GtkEditable* inner) {
  auto* entry = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(inner), kEntryKey));
  const StandIn* standIn = standInOf(entry);
  return standIn ? beginEditing(*standIn) : nullptr;
}

void AccessibilityBridge::onClicked(GtkButton* button, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  const StandIn* standIn = self->standInOf(GTK_WIDGET(button));
  auto view = standIn ? standIn->plan.view.lock() : nullptr;
  if (!view) return;
  for (const auto& element : ui::accessibilityElements(ui::accessibilityWindows())) {
    if (element.view != view) continue;
    ui::accessibilityActivate(element);
    break;
  }
  if (self->changed_) self->changed_();
}

void AccessibilityBridge::onActivate(GtkWidget* entry, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  if (const StandIn* standIn = self->standInOf(entry)) self->beginEditing(*standIn);
  if (self->changed_) self->changed_();
}

void AccessibilityBridge::onInsertText(GtkEditable* editable, const char* text, int length, int* position,
                                       gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  if (self->syncing_) return;
  // The reader's text goes to the input, as typing; the stand-in shows it when the input took it.
  g_signal_stop_emission_by_name(editable, "insert-text");
  ui::TextInput* input = self->editedThrough(editable);
  if (!input) return;
  // A negative length means that the text runs to its terminating zero.
  const std::string typed =
      length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
  // An empty selection at the insertion point, so the typed text replaces nothing: "x" at position
  // 2 of "abc" is to give "abxc".
  input->setSelectedRange(
      {base::nsOffsetOfCharacter(input->text(), static_cast<std::size_t>(std::max(0, *position))), 0});
  self->input_.commitText(typed);
  if (self->changed_) self->changed_();
}

void AccessibilityBridge::onDeleteText(GtkEditable* editable, int start, int end, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  if (self->syncing_) return;
  g_signal_stop_emission_by_name(editable, "delete-text");
  ui::TextInput* input = self->editedThrough(editable);
  if (!input) return;
  const std::string& text = input->text();
  // The range becomes a selection that one backspace removes: 1 to 3 in "hello" selects two
  // characters from offset 1, leaving "hlo". A negative end stands for the end of the text.
  const std::size_t from = base::nsOffsetOfCharacter(text, static_cast<std::size_t>(std::max(0, start)));
  const std::size_t to =
      end < 0 ? base::nsLength(text) : base::nsOffsetOfCharacter(text, static_cast<std::size_t>(end));
  // With an empty selection, the backspace would take the character before the caret instead of
  // nothing.
  if (to <= from) return;
  input->setSelectedRange({from, to - from});
  self->input_.pressKey(InputRouter::Key::backspace);
  if (self->changed_) self->changed_();
}

void AccessibilityBridge::onValueChanged(GtkRange* range, gpointer data) {
  auto* self = static_cast<AccessibilityBridge*>(data);
  if (self->syncing_) return;
  const double value = gtk_range_get_value(range);
  const StandIn* standIn = self->standInOf(GTK_WIDGET(range));
  auto view = standIn ? standIn->plan.view.lock() : nullptr;
  if (view && value > 1) view->accessibilityIncrement();
  if (view && value < 1) view->accessibilityDecrement();
  // The stand-in rests in the middle, so the next step either way is seen.
  self->syncing_ = true;
  gtk_range_set_value(range, 1);
  self->syncing_ = false;
  if (self->changed_) self->changed_();
}

}  // namespace host
