#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/AccessibleProxies.h"

namespace ui {
class TextInput;
class View;
class ViewController;
}  // namespace ui

namespace host {

class InputRouter;
class ScreenFit;

// The screen on the desktop's accessibility bus: a layer of invisible stand-in widgets over the picture,
// one for each element in reading order (AccessibleProxies.h says which kind), placed where the element
// shows and kept in step as the screen changes. What a screen reader does to a stand-in reaches the views
// as a person's own input would: a click is a tap on the element, an entry's text set or inserted is typed
// through the router (with its delegate's rules and notices), a slider's step is the element's next value.
// The stand-ins never take pointer or key events: the picture beneath keeps them.
//
// The stand-ins are there only while an assistive technology is on, as the desktop's accessibility
// status says (org.a11y.Status: IsEnabled or ScreenReaderEnabled) and the toolkit's accessibility is not
// turned off (GTK_A11Y=none): otherwise they would cost every frame for no one.
//   status \ event      | status read or changed to on  | changed to off
//   off (or not known)  | on: stand-ins made            | -
//   on                  | -                             | off: stand-ins gone, focus back to the picture
//
// A stand-in lives as long as its element and changes in place (AccessibleProxies.h: keptStandIns), so
// what the reader does to it always lands and unchanged elements send nothing; an entry's text changes by
// the piece typed. The toolkit's focus, which the bus reports and the reader speaks, follows the keyboard's
// and goes to a new screen's title, to an alert as it appears and back when it goes
// (AccessibleProxies.h: focusAfterSync).
//
// The bridge also follows the desktop's high-contrast setting (org.gnome.desktop.a11y.interface
// high-contrast, or a theme named HighContrast), which ui::setHighContrast passes to the views' drawing.
class AccessibilityBridge {
 public:
  // `changed` runs after a stand-in's action reached the views. `refocusInputMethod` runs after the
  // toolkit's focus moved onto an entry, whose own input method must not take the typing.
  AccessibilityBridge(GtkOverlay* overlay, GtkWidget* picture, const ScreenFit& fit, InputRouter& input,
                      std::function<void()> changed, std::function<void()> refocusInputMethod);
  ~AccessibilityBridge();
  AccessibilityBridge(const AccessibilityBridge&) = delete;
  AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

  // The stand-ins follow the screen: now, or once the next frame is on the display (after a turn that
  // changed what it shows), so the toolkit lays them out after the frame that shows the change and
  // never delays it.
  void sync();
  void syncAfterFrame();
  bool isActive() const { return active_; }
  // The window's size changed: the stand-ins move with the picture.
  void refit();

 private:
  struct StandIn {
    StandInPlan plan;
    GtkWidget* widget = nullptr;
  };
  // Keeps the stand-ins of elements still there, changed in place, makes those of new ones and takes
  // away the rest.
  void follow(const std::vector<StandInPlan>& plans, bool screenChanged);
  void remove(const StandIn& standIn);
  void removeAll();
  GtkWidget* make(const StandInPlan& plan);
  void update(StandIn& standIn, const StandInPlan& plan, bool force);
  void place(const StandIn& standIn);
  // The toolkit's focus after the stand-ins followed the screen (AccessibleProxies.h: focusAfterSync).
  void moveFocus(bool screenChanged, bool alertAppeared, bool alertWent);
  // The element whose stand-in has the toolkit's focus now, or null.
  std::shared_ptr<ui::View> focusedElement() const;
  const StandIn* standInOf(GtkWidget* widget) const;

  static void onClicked(GtkButton* button, gpointer data);
  static void onActivate(GtkWidget* entry, gpointer data);
  static void onInsertText(GtkEditable* editable, const char* text, int length, int* position, gpointer data);
  static void onDeleteText(GtkEditable* editable, int start, int end, gpointer data);
  static void onValueChanged(GtkRange* range, gpointer data);
  static void onAfterPaint(GdkFrameClock* clock, gpointer data);
  // The element's editing, begun as the reader's focus begins it: the input, or null when it refuses.
  ui::TextInput* beginEditing(const StandIn& standIn);
  // The same for the entry whose inner text widget is `inner`.
  ui::TextInput* editedThrough(GtkEditable* inner);

  GtkWidget* layer_ = nullptr;
  GtkWidget* picture_ = nullptr;
  const ScreenFit& fit_;
  InputRouter& input_;
  std::function<void()> changed_;
  std::function<void()> refocusInputMethod_;
  std::vector<StandIn> standIns_;
  // ---- What the focus follows from one sync to the next.
  std::weak_ptr<ui::ViewController> screen_;
  std::weak_ptr<ui::View> keyboardWas_;
  GtkWidget* chosen_ = nullptr;  // the stand-in the bridge gave the focus itself
  // The element whose stand-in had it when an alert took it: its stand-in went with the screen beneath
  // and comes back, a new one, when the alert goes.
  std::weak_ptr<ui::View> remembered_;
  // ---- end of focus
  // ---- A passing notice (the message overlay), said without taking the focus. GTK 4.8 has no
  // announcement, and Orca 43 says nothing of an alert that appears unfocused in a GTK 4 window (no
  // showing event comes for it; a child added is not read). What it says is a new description of the
  // object it has the focus on: the focused stand-in carries the notice as its description while the
  // notice shows, and gets its own back when the notice went and the reader would not say it again.
  void announce(const std::string& notice);
  std::string announced_;
  GtkWidget* noticeCarrier_ = nullptr;
  // A request in flight: the stand-ins' layer, the screen's root on the bus, is busy.
  bool busy_ = false;
  // ---- end of notice
  // The bridge itself is setting a stand-in's text or value: not the reader's doing.
  bool syncing_ = false;
  // ---- Whether an assistive technology is on.
  void setActive(bool active);
  void readStatus();
  static void onStatusProxy(GObject*, GAsyncResult* result, gpointer data);
  static void onStatusChanged(GDBusProxy*, GVariant*, GStrv, gpointer data);
  GDBusProxy* status_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  bool active_ = false;
  gboolean blinkWas_ = TRUE;  // the toolkit's caret blinking before a reader came on
  // ---- end of status
  GdkFrameClock* frameClock_ = nullptr;
  gulong afterPaint_ = 0;
  // ---- High contrast, as the desktop asks for it (its accessibility setting, or a high-contrast theme);
  // read whether a reader is on or not.
  void watchContrast();
  void readContrast();
  GSettings* a11ySettings_ = nullptr;
  // ---- end of contrast
};

}  // namespace host
