#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Geometry.h"

namespace ui {
class View;
}

namespace host {

// What the desktop's accessibility bus is shown of the screen. The toolkit makes only widgets accessible
// objects, so every element of the screen gets a stand-in widget of the kind whose accessible object
// says and does what the element does, laid invisibly over its place; this decides which. Knows no
// toolkit, so tests can check it.
//
//  element's traits (first that holds)  | stand-in       | role on the bus         | its actions
//  -------------------------------------+----------------+-------------------------+------------------------------
//  secure text entry                    | passwordEntry  | password text           | activate: begin its
//  editing;
//                                       |                |                         | text set or inserted:
//                                       typed
//  text entry, search field             | entry          | text                    | as above
//  adjustable                           | slider         | slider                  | value up/down: the next
//  or
//                                       |                |                         | previous value
//  tab                                  | button         | page tab                | click: a tap on it
//  link                                 | button         | link                    | click: a tap on it
//  toggle button                        | button         | check box (checked)     | click: a tap on it
//  button, back button                  | button         | push button             | click: a tap on it
//  header                               | label          | heading                 | none
//  image                                | image          | image                   | none
//  anything else                        | label          | label                   | none
//
// An alert or sheet on screen, and the message overlay while it shows, come first as an `alert` whose
// text is what they say: the bus announces it as it appears. A password's stand-in holds as many
// placeholder characters as the password has, never its text. An entry's stand-in holds the first
// kMostEntryCharacters of the text: the toolkit lays its whole text out on one line at every change,
// which for a long text would cost more than the key that changed it.
inline constexpr std::size_t kMostEntryCharacters = 2048;

enum class ProxyKind { button, entry, passwordEntry, slider, label, image, alert };
enum class ProxyRole {
  pushButton,
  tab,
  link,
  checkBox,
  text,
  passwordText,
  slider,
  heading,
  label,
  image,
  alert
};

struct StandInPlan {
  ProxyKind kind = ProxyKind::label;
  ProxyRole role = ProxyRole::label;
  std::weak_ptr<ui::View> view;  // null for the overlay's alert
  const ui::View* id = nullptr;
  std::string name;
  // What an entry holds (placeholders for a password), a slider's value, a label's text.
  std::string text;
  std::string description;  // the hint
  bool checked = false;
  bool selected = false;
  bool enabled = true;
  ui::Rect frame;  // in screen points

  // The same stand-in serves both: the same kind for the same view.
  bool sameStandIn(const StandInPlan& other) const;
  bool operator==(const StandInPlan& other) const;
};

// The stand-in of one element.
StandInPlan proxyFor(const ui::AccessibilityElement& element);

// The stand-ins of the screen in reading order: the alert (`alertText` not empty) first, over `alertFrame`.
std::vector<StandInPlan> proxiesFor(const std::vector<ui::AccessibilityElement>& elements,
                                    const std::string& alertText, ui::Rect alertFrame);

}  // namespace host
