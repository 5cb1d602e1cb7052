#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {
class View;
}

namespace host {

// What the desktop's accessibility bus is shown of the screen: every element gets a stand-in accessible
// object of the kind that says and does what the element does, at the element's place; this decides
// which. Knows no toolkit, so tests can check it.
//
// clang-format off
//  element's traits (first that holds)  | stand-in       | role on the bus         | its actions
//  -------------------------------------+----------------+-------------------------+------------------------------
//  secure text entry                    | passwordEntry  | password text           | activate: begin its editing;
//                                       |                |                         | text set or inserted: typed
//  text entry, search field             | entry          | text                    | as above
//  adjustable (its value in words)      | slider         | slider                  | value up/down: the next or
//                                       |                |                         | previous value
//  tab                                  | button         | page tab                | click: a tap on it
//  link                                 | button         | link                    | click: a tap on it
//  toggle button                        | button         | check box (checked)     | click: a tap on it
//  radio button (a choice)              | button         | radio button (checked   | click: a tap on it
//                                       |                | when selected)          |
//  button, back button                  | button         | push button             | click: a tap on it
//  live web page                        | page           | filler holding the      | the page's own
//                                       |                | page's own tree         |
//  header                               | label          | heading                 | none
//  image                                | image          | image                   | none
//  anything else                        | label          | label                   | none
// clang-format on
//
// An alert or sheet on screen, and the message overlay while it shows a message (not while it spins:
// that is a busy state), come first as an `alert` whose text is what they say. An alert or sheet takes
// the focus on the bus (`modal`); the overlay, a passing notice, does not. A password's stand-in holds as
// many placeholder characters as the password has, never its text. An entry's stand-in holds the first
// kMostEntryCharacters of the text: each change of the screen copies and compares what every stand-in
// holds, which for a long text would cost more than the key that changed it.
inline constexpr std::size_t kMostEntryCharacters = 2048;

enum class ProxyKind { button, entry, passwordEntry, slider, label, image, alert, page };
enum class ProxyRole {
  pushButton,
  tab,
  link,
  checkBox,
  radioButton,
  text,
  passwordText,
  slider,
  heading,
  label,
  image,
  alert,
  page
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
  bool modal = false;  // an alert's: it takes the focus while it shows
  bool updatesFrequently = false;
  ui::Rect frame;  // in screen points

  // The same stand-in serves both: the same kind for the same view.
  bool sameStandIn(const StandInPlan& other) const;
  bool operator==(const StandInPlan& other) const;
};

// The stand-in of one element.
StandInPlan proxyFor(const ui::AccessibilityElement& element);

// The stand-ins of the screen in reading order: the alert (`alertText` not empty) first, over `alertFrame`;
// the stand-in of `modal` (an alert, a sheet, a pop-up window) where one is on screen, else the overlay's.
std::vector<StandInPlan> proxiesFor(const std::vector<ui::AccessibilityElement>& elements,
                                    const std::string& alertText, ui::Rect alertFrame,
                                    const std::shared_ptr<ui::View>& modal = nullptr);

// Where each stand-in lies in the reader's tree: under the modal alert whose view holds its element (the
// alert's index), or in the screen's panel (nullopt). A reader says an alert, with its text, as the focus
// comes to an element inside it, so its field or button is said with the words it belongs to; elements
// beside the alert would be heard without them.
std::vector<std::optional<std::size_t>> holdersOf(const std::vector<StandInPlan>& plans);

// A stand-in lives as long as its element: a reader's action or focus on it must never land on an object
// that a change elsewhere (a banner turning) has just replaced, and elements that did not change must send
// no events. For each plan of `now`, the index in `was` of the stand-in it keeps (the same element, of the
// same kind), or nullopt where a new one is made; stand-ins of `was` kept by none go.
std::vector<std::optional<std::size_t>> keptStandIns(const std::vector<StandInPlan>& was,
                                                     const std::vector<StandInPlan>& now);

// How an entry's text goes from `was` to `now` as one change, in characters: the reader hears the piece
// typed or deleted, never the whole text again.
struct TextEdit {
  std::size_t at = 0;       // characters kept before the change
  std::size_t deleted = 0;  // characters taken away there
  std::string inserted;     // and put in their place
  bool operator==(const TextEdit&) const = default;
};
TextEdit textEdit(const std::string& was, const std::string& now);

// Where the focus on the bus, which the reader follows and speaks, goes after the stand-ins followed the
// screen; the first row that holds:
// clang-format off
//   what is so since the last time            | the focus goes to
//   -------------------------------------------+----------------------------------------------------------
//   an alert or sheet appeared                 | the element inside it the keyboard's focus is on (the
//                                              | calculator's field), said with the alert around it; else
//                                              | its alert stand-in, which says its text; the stand-in
//                                              | focused before is remembered
//   the alert went, the remembered stand-in    | the remembered stand-in
//   is still there                             |
//   the alert went (nothing to go back to),    | the new screen's title, else its first element (the
//   or the screen in front changed             | keyboard stays where it is, so the first Tab lands
//                                              | where it would with no reader); where there is neither,
//                                              | as the rows below
//   the screen's title came after the screen   | the title (the keyboard lets go of that element)
//   did (a page's, once loaded), the focus     |
//   still on the first element the bridge      |
//   chose there, the keyboard not moved since  |
//   the keyboard's focus moved to an element,  | that element's stand-in
//   or is on one and the focus is on no        |
//   stand-in the bridge chose                  |
//   the focus is on a stand-in the bridge      | stays there
//   chose (a title, an alert)                  |
//   anything else                              | the picture
// clang-format on
struct FocusSituation {
  bool alertAppeared = false;
  bool alertWent = false;
  bool screenChanged = false;
  // Indexes into the stand-ins now.
  std::optional<std::size_t> remembered;
  std::optional<std::size_t> title;
  std::optional<std::size_t> keyboard;
  bool keyboardMoved = false;
  bool onChosen = false;
  // `title` is a title that came after the screen, the chosen stand-in the screen's first element.
  bool titleCame = false;
};
struct FocusTarget {
  enum class Kind { standIn, stay, picture };
  Kind kind = Kind::stay;
  std::size_t index = 0;  // the stand-in's
  // The bridge chose it itself (not the keyboard's focus): it keeps the focus until something else does.
  bool chosen = false;
  bool operator==(const FocusTarget&) const = default;
};
FocusTarget focusAfterSync(const FocusSituation& situation);

}  // namespace host
