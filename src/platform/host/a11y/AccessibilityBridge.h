#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/a11y/AccessibleProxies.h"
#include "platform/host/a11y/AtkStandIns.h"
#include "platform/host/a11y/PageReading.h"
#include "platform/host/a11y/PageRootFinder.h"
#include "platform/host/a11y/PassingNotice.h"
#include "platform/host/a11y/TitleHold.h"

namespace ui {
class TextInput;
class View;
class ViewController;
}  // namespace ui

namespace host {

class InputRouter;
class ScreenFit;

// The screen on the desktop's accessibility bus: the window's own ATK objects (AtkStandIns.h), served
// through the AT-SPI bridge: an application named after the program, its frame (the window), under it the
// screen's panel (a new one for each new screen, which comes whole) and in it a stand-in for each element
// in reading order (AccessibleProxies.h says which kind), placed where the element shows and kept in step
// as the screen changes; an alert's or sheet's elements are its own stand-in's children (holdersOf). What a
// screen reader does to a stand-in reaches the views as a person's own input would: a click is a tap on the
// element, an entry's text set or inserted is typed through the router (with its delegate's rules and
// notices), a slider's step is the element's next value.
//
// The objects are on the bus only while an assistive technology is on, as the desktop's accessibility
// status says (org.a11y.Status: IsEnabled or ScreenReaderEnabled), and not where the person turned the
// toolkit's accessibility or the bridge off (GTK_A11Y=none, NO_AT_BRIDGE=1, read before the display
// opened: see takeAccessibility).
// The AT-SPI bridge is loaded at the first "on", so a start with no reader loads nothing of it.
// clang-format off
//   status \ event      | status read or changed to on  | changed to off
//   off (or not known)  | on: bridge loaded (once),     | -
//                       | stand-ins made                |
//   on                  | -                             | off: stand-ins gone (the application stays,
//                       |                               | empty: the bridge cannot be unloaded)
// clang-format on
//
// A stand-in lives as long as its element and changes in place (AccessibleProxies.h: keptStandIns), so
// what the reader does to it always lands and unchanged elements send no events; an entry's text changes by
// the piece typed. The focus the bus reports and the reader speaks is the stand-ins' own: it follows the
// keyboard's and goes to a new screen's title, to an alert as it appears (to the element inside it the
// keyboard is on, said with the alert around it) and back when it goes (AccessibleProxies.h:
// focusAfterSync); the keyboard's own focus is never moved for the reader. Keys stay the picture's; while the
// bridge is on, a reader's key listeners see each key first and may keep it (keyForReaders).
//
// The bridge also follows the desktop's high-contrast setting (org.gnome.desktop.a11y.interface
// high-contrast, or a theme named HighContrast), which ui::setHighContrast passes to the views' drawing.
class AccessibilityBridge : private StandInOwner {
 public:
  // Before the display opens: the toolkit's own accessibility is turned off for the process (its tree
  // could not hold a page's), and the answer says whether ours may serve the bus (false where the person
  // had turned the toolkit's off themselves). The first call decides; later ones give the same answer.
  static bool takeAccessibility();

  // `changed` runs after a stand-in's action reached the views.
  AccessibilityBridge(GtkWindow* window, GtkWidget* picture, const ScreenFit& fit, InputRouter& input,
                      bool serve, std::function<void()> changed);
  ~AccessibilityBridge() override;
  AccessibilityBridge(const AccessibilityBridge&) = delete;
  AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

  // The stand-ins follow the screen: now, or once the next frame is on the display (after a turn that
  // changed what it shows), so the bus is told after the frame that shows the change and never delays it.
  void sync();
  void syncAfterFrame();
  bool isActive() const { return active_; }
  // The window's size changed: the stand-ins move with the picture.
  void refit();
  // A key press or release, handed to the readers' key listeners before anything else sees it (as GTK 3
  // did): true when a reader kept it, and the window drops it.
  // While a password is typed, a listener hears that a key was typed, never which: a printable key
  // goes to it as a neutral one (see kHiddenKey), unless a reader's own modifier (Insert, Caps Lock) is
  // held or a shortcut's (Ctrl, Alt, Super), which make it the reader's command or a shortcut, no character.
  bool keyForReaders(GdkEvent* event);

 private:
  struct StandIn {
    StandInPlan plan;
    AtkObject* object = nullptr;  // a reference
    std::string embedded;         // a page's: the plug id of the root embedded in it
    std::string read;             // a page's: which of its loads was read out (see readPages)
    std::string tried;            // a page's: the load read last, with no words so far
    int readings = 0;             // times `tried` was read
  };
  // Keeps the stand-ins of elements still there, changed in place, makes those of new ones and takes
  // away the rest.
  void follow(const std::vector<StandInPlan>& plans, bool screenChanged);
  void remove(const StandIn& standIn);
  void removeAll();
  void dropPanel();
  void placePanel(AtkObject* panel);
  void update(StandIn& standIn, const StandInPlan& plan, bool force);
  void place(const StandIn& standIn);
  // Where the window and its picture are on the screen now.
  WindowPlace windowPlace() const;
  // The stand-ins' focus after they followed the screen (AccessibleProxies.h: focusAfterSync).
  void moveFocus(bool screenChanged, bool alertAppeared, bool alertWent);
  // Moves the reader's focus, but a title's waits while a page's reading may come (below).
  void focus(AtkObject* object);
  void sendFocus(AtkObject* object);
  // The element whose stand-in has the focus now, or null.
  std::shared_ptr<ui::View> focusedElement() const;
  const StandIn* standInOf(AtkObject* object) const;

  // What a reader does to a stand-in.
  void press(AtkObject* standIn) override;
  void insertText(AtkObject* standIn, int at, const std::string& text) override;
  void deleteText(AtkObject* standIn, int from, int to) override;
  void step(AtkObject* standIn, bool up) override;
  bool viewGone(AtkObject* standIn) const override;
  std::optional<std::string> nameNow(AtkObject* standIn) const override;
  std::optional<std::string> descriptionNow(AtkObject* standIn) const override;
  std::optional<StandInText> textNow(AtkObject* standIn) const override;
  bool moveCaret(AtkObject* standIn, int caret) override;
  // The stand-in's plan as its view gives it now, where it stays where the screen's last sync placed it;
  // nullopt where the view went or is another kind of element now.
  std::optional<StandInPlan> planNow(const StandIn& standIn) const;

  static void onAfterPaint(GdkFrameClock* clock, gpointer data);
  // A view said what a reader is told of it changed (ui::View::accessibilityChanged): its stand-in, if it
  // has one, tells the reader at the end of the turn, that object alone, without the whole screen asked.
  void viewChanged(ui::View& view);
  void refreshChanged();
  std::vector<std::weak_ptr<ui::View>> changedViews_;
  guint refreshSource_ = 0;
  // The element's editing, begun as the reader's focus begins it: the input, or null when it refuses.
  ui::TextInput* beginEditing(const StandIn& standIn);

  GtkWindow* window_ = nullptr;
  GtkWidget* picture_ = nullptr;
  const ScreenFit& fit_;
  InputRouter& input_;
  std::function<void()> changed_;
  AtkObject* application_ = nullptr;  // the process's, never released
  AtkObject* frame_ = nullptr;
  AtkObject* panel_ = nullptr;  // the screen's, under the frame, holding every stand-in; a reference
  std::vector<StandIn> standIns_;
  // ---- What the focus follows from one sync to the next.
  std::weak_ptr<ui::ViewController> screen_;
  std::weak_ptr<ui::View> keyboardWas_;
  // The last sync made a title's stand-in on a screen already in front (a page's title, once loaded).
  bool titleCame_ = false;
  AtkObject* focused_ = nullptr;  // the stand-in with the focus
  AtkObject* chosen_ = nullptr;   // the stand-in the bridge gave the focus itself
  // The element whose stand-in had it when an alert took it: its stand-in went with the screen beneath
  // and comes back, a new one, when the alert goes.
  std::weak_ptr<ui::View> remembered_;
  // Its stand-in, kept alive out of the tree while the alert shows.
  std::optional<StandInPlan> behindAlert_;
  // ---- end of focus
  // ---- A passing notice (the message overlay, a screen's announcement), said without taking the focus.
  // Orca 43 says nothing of an alert that appears unfocused (a child added is not read). What it says is a
  // new description of the object it has the focus on, and the description of an object the focus comes
  // to: the stand-in the reader's focus is on, or lands on, carries the notice as its description, once
  // (PassingNotice.h says when), and gets its own back when the reader would not say it again: the focus
  // left it, or the overlay went and its own description is empty.
  void announce(bool noticeOnScreen);
  // Whether the reader's focus is on a stand-in of ours that can carry a notice.
  bool readerOnOurs() const;
  // The figures that update as the person works (see AccessibilityTrait::updatesFrequently) and changed
  // since last told, given as a notice where the reader is (true) or dropped.
  bool tellFigures();
  // The focus is about to land on `object`: a notice waiting goes with it.
  void carryNotice(AtkObject* object);
  // `standIn` says `notice` as its description; the stand-in that said the last one gets its own back.
  void carry(const StandIn& standIn, const std::string& notice);
  PassingNotice notices_;
  std::string figureNews_;
  AtkObject* noticeCarrier_ = nullptr;
  bool carriesOverlay_ = false;  // the notice carried is the overlay's, not an announcement
  // A request in flight: the frame is busy.
  bool busy_ = false;
  // ---- end of notice
  // ---- Whether an assistive technology is on.
  void setActive(bool active);
  void readStatus();
  static void onStatusProxy(GObject*, GAsyncResult* result, gpointer data);
  static void onStatusChanged(GDBusProxy*, GVariant*, GStrv, gpointer data);
  static void onWindowActive(GObject* window, GParamSpec*, gpointer data);
  GDBusProxy* status_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  bool active_ = false;
  // The reader's modifiers held down now (Insert, Caps Lock), by key value.
  std::vector<unsigned> readerModifiersHeld_;
  // ---- end of status
  GdkFrameClock* frameClock_ = nullptr;
  gulong afterPaint_ = 0;
  // ---- The live pages' own trees, found on the accessibility bus (PageRootFinder.h) once a reader is on,
  // each embedded at its page's place.
  void findPages();
  void embedPages();
  std::unique_ptr<PageRootFinder> finder_;
  bool findingPages_ = false;
  std::vector<PageRoot> pageRoots_;  // as found, the newest last
  // A page that finished loading is read out once where the reader is, as a reader's say-all reads a
  // document as it loads (Orca 43 does so only for a document whose place is not the engine's own: never
  // for a page of WebKitGTK 6): from its own tree, by PageReading, as a passing notice.
  // A title's focus waits while the page is being read (TitleHold.h), at most TitleHold::kLongestWait.
  void readPages();
  // A reading of `load` came: said, or made again later.
  void pageRead(const std::string& load, const std::string& title, const std::string& words,
                const std::string& document);
  // The load a page stand-in shows, when it is whole and its tree embedded (its root, which of the view's
  // loads, address and title).
  std::optional<std::string> loadOf(const StandIn& standIn) const;
  // A page's process may hold the new document under its root only a while after the load ends (a
  // process swap, a root reused; longer on a busy machine): a reading with no words is made again after
  // kReadAgainMs, each wait twice the one before, for some 16 seconds in all.
  static constexpr int kMostReadings = 7;
  static constexpr guint kReadAgainMs = 250;
  guint readAgainSource_ = 0;
  TitleHold::Page pageForTitle() const;
  // Sends the focus of a title that waited (nullptr: none), with what waits to be said.
  void releaseTitle(const void* title);
  std::unique_ptr<PageReading> reading_;
  TitleHold titleHold_;
  guint titleHoldSource_ = 0;
  // ---- end of pages
  // ---- High contrast, as the desktop asks for it (its accessibility setting, or a high-contrast theme);
  // read whether a reader is on or not.
  void watchContrast();
  void readContrast();
  GSettings* a11ySettings_ = nullptr;
  // ---- end of contrast
};

}  // namespace host
