#include "platform/host/AccessibilityBridge.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/base/Text.h"
#include "platform/host/InputRouter.h"
#include "platform/host/ScreenFit.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/MessageHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

namespace host {

namespace {

// The entry a stand-in's inner text widget belongs to.
constexpr const char* kEntryKey = "qinglan-stand-in";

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
std::pair<std::string, ui::Rect> alertOnScreen(const std::vector<std::shared_ptr<ui::Window>>& windows) {
  if (ui::MessageHUD::isVisible()) {
    auto hud = ui::MessageHUD::shared();
    return {hud->status(), hud->convertRectToView(hud->bounds(), nullptr)};
  }
  auto modal = ui::accessibilityModalView(windows);
  if (!modal) return {};
  std::string text;
  for (const auto& element : ui::accessibilityElementsInside(*modal)) {
    if (element.isFocusable() || element.label.empty()) continue;
    if (!text.empty()) text += "，";
    text += element.label;
  }
  return {text, modal->convertRectToView(modal->bounds(), nullptr)};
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
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(swallowKey), nullptr);
  gtk_widget_add_controller(layer_, keys);
  // The picture itself says nothing the stand-ins do not.
  gtk_accessible_update_state(GTK_ACCESSIBLE(picture_), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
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
  active_ = active;
  if (active) {
    sync();
  } else {
    rebuild({});
  }
}

AccessibilityBridge::~AccessibilityBridge() {
  if (cancellable_) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  if (status_) {
    g_signal_handlers_disconnect_by_data(status_, this);
    g_object_unref(status_);
  }
  if (afterPaint_ != 0) g_signal_handler_disconnect(frameClock_, afterPaint_);
  rebuild({});
  if (GtkWidget* parent = gtk_widget_get_parent(layer_))
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), layer_);
}

void AccessibilityBridge::sync() {
  if (!active_) return;
  const auto windows = ui::accessibilityWindows();
  const auto [alertText, alertFrame] = alertOnScreen(windows);
  const std::vector<StandInPlan> plans =
      proxiesFor(ui::accessibilityElements(windows), alertText, alertFrame);
  const bool sameShape =
      plans.size() == standIns_.size() && std::equal(plans.begin(), plans.end(), standIns_.begin(),
                                                     [](const StandInPlan& plan, const StandIn& standIn) {
                                                       return plan.sameStandIn(standIn.plan);
                                                     });
  if (!sameShape) {
    rebuild(plans);
  } else {
    for (std::size_t i = 0; i < plans.size(); ++i)
      if (!(plans[i] == standIns_[i].plan)) update(standIns_[i], plans[i], false);
  }
  followFocus();
}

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
  self->afterPaint_ = 0;
  self->frameClock_ = nullptr;
  self->sync();
}

void AccessibilityBridge::refit() {
  if (!active_) return;
  for (const auto& standIn : standIns_) place(standIn);
}

void AccessibilityBridge::rebuild(const std::vector<StandInPlan>& plans) {
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(layer_));
  // Taking a focused stand-in away would leave the window's focus nowhere: the picture has it meanwhile.
  if (isInside(focus, layer_) && focus != layer_) gtk_widget_grab_focus(picture_);
  for (auto& standIn : standIns_) {
    if (GTK_IS_EDITABLE(standIn.widget)) {
      if (GtkEditable* inner = gtk_editable_get_delegate(GTK_EDITABLE(standIn.widget)))
        g_signal_handlers_disconnect_by_data(inner, this);
    }
    g_signal_handlers_disconnect_by_data(standIn.widget, this);
    gtk_fixed_remove(GTK_FIXED(layer_), standIn.widget);
  }
  standIns_.clear();
  standIns_.reserve(plans.size());
  for (const auto& plan : plans) {
    StandIn standIn;
    standIn.plan = plan;
    standIn.widget = make(plan);
    gtk_widget_set_opacity(standIn.widget, 0);
    gtk_fixed_put(GTK_FIXED(layer_), standIn.widget, 0, 0);
    standIns_.push_back(standIn);
    update(standIns_.back(), plan, true);
  }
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
      g_object_set_data(G_OBJECT(inner), kEntryKey, widget);
      g_signal_connect(inner, "insert-text", G_CALLBACK(onInsertText), this);
      g_signal_connect(inner, "delete-text", G_CALLBACK(onDeleteText), this);
      break;
    }
    case ProxyKind::slider:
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
      case ProxyKind::passwordEntry:
        gtk_editable_set_text(GTK_EDITABLE(widget), plan.text.c_str());
        break;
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
  const bool moved = force || !(plan.frame == was.frame);
  standIn.plan = plan;
  if (moved) place(standIn);
}

void AccessibilityBridge::place(const StandIn& standIn) {
  const ui::Rect r = fit_.toWindow(standIn.plan.frame);
  gtk_widget_set_size_request(standIn.widget, std::max(1, static_cast<int>(r.width())),
                              std::max(1, static_cast<int>(r.height())));
  gtk_fixed_move(GTK_FIXED(layer_), standIn.widget, r.x(), r.y());
}

void AccessibilityBridge::followFocus() {
  GtkRoot* root = gtk_widget_get_root(layer_);
  if (!root) return;
  GtkWidget* focus = gtk_root_get_focus(root);
  const auto focused = ui::KeyboardFocus::shared().focusedView();
  for (const auto& standIn : standIns_) {
    if (!focused || standIn.plan.id != focused.get() || standIn.plan.kind == ProxyKind::alert) continue;
    if (isInside(focus, standIn.widget)) return;
    gtk_widget_grab_focus(standIn.widget);
    if (refocusInputMethod_ &&
        (standIn.plan.kind == ProxyKind::entry || standIn.plan.kind == ProxyKind::passwordEntry))
      refocusInputMethod_();
    return;
  }
  if (isInside(focus, layer_) && focus != layer_) gtk_widget_grab_focus(picture_);
}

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
  const std::string typed =
      length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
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
  const std::size_t from = base::nsOffsetOfCharacter(text, static_cast<std::size_t>(std::max(0, start)));
  const std::size_t to =
      end < 0 ? base::nsLength(text) : base::nsOffsetOfCharacter(text, static_cast<std::size_t>(end));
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
