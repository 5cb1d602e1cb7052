#pragma once

// Inside the window host only: ATK's types are in this header.
#include <atk/atk.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/a11y/AccessibleProxies.h"

namespace host {

// The window's objects on the accessibility bus, as ATK objects the AT-SPI bridge serves: the
// application, its frame (the window), and a stand-in for each element of the screen
// (AccessibleProxies.h says which kind). The toolkit's own accessibility is off for the process: it could
// not hold a web page's tree, which another process publishes, under the window's.
//
// clang-format off
//  kind           | ATK interfaces                        | what a reader's call does
//  ---------------+---------------------------------------+---------------------------------------------
//  button         | Component, Action (click)             | click: the owner's press
//  entry,         | Component, Text, EditableText,        | text set, inserted, deleted: the owner's
//  passwordEntry  | Action (activate)                     | insertText/deleteText (typed through it);
//                 |                                       | activate: the owner's press (editing begins);
//                 |                                       | caret set: the owner's moveCaret
//  slider         | Component, Value, Action (increment,  | a value above or below its place (or the
//                 | decrement)                            | middle), or the action: the owner's step
//                 |                                       | up or down
//  label, alert   | Component, Text (read only)           | caret set: the reader's own, kept there
//  image          | Component                             | -
// clang-format on
//
// What an entry, a label or an alert holds, or a slider's value in words, as the element has it now.
// Offsets in characters.
struct StandInText {
  std::string text;
  std::optional<int> caret;  // an input's; nullopt where the element has none
  int selectionStart = 0;
  int selectionEnd = 0;  // the same as the start where nothing is selected
  // A slider's place among its values, the number a reader follows (Orca 43 says a value only where its
  // number moved); nullopt: it rests in the middle of three, so either step is seen.
  std::optional<std::pair<int, int>> place;  // index, count
};

// The reader's calls reach the owner only. What a stand-in is called, says and holds is asked of the owner
// when a reader asks, so a reader never hears a copy the screen has left behind; the setters below send
// the events a reader follows (states, text by the piece, caret, name, description, value) once the
// screen changed.
class StandInOwner {
 public:
  virtual ~StandInOwner() = default;
  virtual void press(AtkObject* standIn) = 0;
  // Offsets in characters; `to` < 0 is the end.
  virtual void insertText(AtkObject* standIn, int at, const std::string& text) = 0;
  virtual void deleteText(AtkObject* standIn, int from, int to) = 0;
  virtual void step(AtkObject* standIn, bool up) = 0;
  // The element's view is gone, though the screen has not been followed since: the stand-in answers as
  // defunct, as it does once its owner forgot it.
  virtual bool viewGone(AtkObject* standIn) const = 0;
  // What the element is called now, asked of its view when a reader asks; nullopt keeps the name last
  // told (an alert's text, an element that is another kind now and waits for the screen to be followed).
  virtual std::optional<std::string> nameNow(AtkObject* standIn) const = 0;
  // As nameNow, its description; nullopt keeps the description last told (a passing notice it carries).
  virtual std::optional<std::string> descriptionNow(AtkObject* standIn) const = 0;
  // What it holds now; nullopt where the element went or is another kind now: it holds nothing.
  virtual std::optional<StandInText> textNow(AtkObject* standIn) const = 0;
  // A reader put the caret at `caret`: false where the element has no input to take it.
  virtual bool moveCaret(AtkObject* standIn, int caret) = 0;
};

// Each object returned holds one reference, the caller's.
AtkObject* makeApplication(const std::string& name);
AtkObject* makeFrame(const std::string& name);
AtkObject* makeStandIn(ProxyKind kind, ProxyRole role, StandInOwner* owner);

// The parent's children, in reading order; children that came or went are told with their places.
void setChildren(AtkObject* parent, const std::vector<AtkObject*>& children);
// A screen's panel, whose children are all its stand-ins: a new screen comes whole, its panel made full
// before it is put under the frame, so the bus is told of one object come and one gone, not each. It says
// it manages its descendants, so the bus's bridge does not announce each stand-in to the readers' caches
// either: a reader fetches them as it walks the panel.
AtkObject* makePanel();
// The panel's children taken in, told to no one: the panel is not on the bus yet, or leaves it.
void adoptChildren(AtkObject* panel, const std::vector<AtkObject*>& children);

struct StandInStates {
  bool enabled = true;
  bool checked = false;
  bool selected = false;
  bool focusable = false;
  bool operator==(const StandInStates&) const = default;
};
void setStates(AtkObject* object, const StandInStates& states);
void setFocused(AtkObject* object, bool focused);
bool isFocused(AtkObject* object);
// The frame's own: the window active, a request in flight.
void setActive(AtkObject* frame, bool active);
void setBusy(AtkObject* frame, bool busy);
// Where it shows, in the picture's pixels. A reader asks in the screen's pixels (a magnifier, a review by
// the pointer) or the window's, and the window moves without telling its objects: where it is is asked
// then, from `where`, which the frame's own extents come from too.
void setExtents(AtkObject* object, int x, int y, int width, int height);
struct WindowPlace {
  int x = 0;  // the window's origin on the screen
  int y = 0;
  int width = 0;  // the window's size
  int height = 0;
  int pictureX = 0;  // the picture's origin in the window
  int pictureY = 0;
  int scale = 1;  // the screen's pixels a picture's pixel
};
void placeWindowBy(std::function<WindowPlace()> where);
// The text changed from `was`, the text last told, by `edit` (AccessibleProxies.h: textEdit), sent as the
// piece. A new stand-in's text is told to no one: it is news only with the object. (Orca takes a text
// event of an object that holds the focus as that focus, silently, and says nothing at the focus event.)
void editText(AtkObject* object, const std::string& was, const TextEdit& edit);
// What a new stand-in is called and says, told to no one: a reader learns a new object whole, when it
// comes among its parent's children. The owner's answers win; these are what is said without one.
void startName(AtkObject* object, const std::string& name, const std::string& description);
// The caret the input has now, told where it is not the one told last.
void setCaret(AtkObject* object, int caret);
// A slider's value in words changed.
void tellValueChanged(AtkObject* object);
// A page's place holds the page's own tree, published by its process under `plugId` (bus name:path).
void embedPage(AtkObject* page, const std::string& plugId);
// The stand-in's owner forgets it: a reader's late call on it reaches no one.
void disown(AtkObject* object);

// AtkUtil: the root the bridge publishes, the toolkit's name (not "GTK": a reader then expects every key
// from the application, see passKey), and the readers' key listeners.
void serveRoot(AtkObject* application);
// The bridge hooks the objects' events only once the registry has named it a listener, some time after
// its start (and again after every reader went and one came back): what was sent before reached no one.
// `told` runs once the hooks are in, each time; empty, nothing runs.
void whenReadersListen(std::function<void()> told);
// What a reader that came just now hears first, sent again: the frame's activation while it is active,
// and the focus of the object that holds it.
void tellAgain(AtkObject* frame, AtkObject* focused);
// A key for the readers' listeners before anything else sees it: true when one of them kept it (a
// reader's own command), so the window drops it.
bool passKey(AtkKeyEventStruct& key);

}  // namespace host
