#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {

class View;
class Window;

// What an element is and what state it is in, as a screen reader says it. The phone's own traits, and
// the few the desktop's roles need besides: a field one types into, a field whose text is never given, an
// on/off control and the arrow that leads back from a screen.
namespace AccessibilityTrait {
inline constexpr unsigned none = 0;
inline constexpr unsigned button = 1 << 0;
inline constexpr unsigned link = 1 << 1;
inline constexpr unsigned header = 1 << 2;
inline constexpr unsigned staticText = 1 << 3;
inline constexpr unsigned image = 1 << 4;
inline constexpr unsigned selected = 1 << 5;
inline constexpr unsigned notEnabled = 1 << 6;
inline constexpr unsigned adjustable = 1 << 7;
inline constexpr unsigned searchField = 1 << 8;
inline constexpr unsigned tabBar = 1 << 9;
inline constexpr unsigned tab = 1 << 10;
inline constexpr unsigned textEntry = 1 << 11;
inline constexpr unsigned secureTextEntry = 1 << 12;
inline constexpr unsigned toggleButton = 1 << 13;
inline constexpr unsigned backButton = 1 << 14;
// A live web page (the real engine's, on screen): its own tree, which the engine publishes, is read
// there; the element is its place, named by the page's title.
inline constexpr unsigned webPage = 1 << 15;
// One of a group of choices of which one is chosen (a segment, a 个人/企业 tab drawn as buttons): `selected`
// says it is the one, which the desktop's readers say only of a radio button.
inline constexpr unsigned radioButton = 1 << 16;
// A figure that changes as the person works beside it (the calculator's incomes while an amount is
// typed): a reader says it as it changes, where the person is, since nobody would come back to read it.
inline constexpr unsigned updatesFrequently = 1 << 17;
}  // namespace AccessibilityTrait

// The names of the traits set, space-separated in the order above ("button selected"), for test logs.
std::string accessibilityTraitNames(unsigned traits);

// One element as the reader meets it.
struct AccessibilityElement {
  std::shared_ptr<View> view;
  std::string label;
  // Nullopt where the element gives no value at all (a password field).
  std::optional<std::string> value;
  std::string hint;
  unsigned traits = AccessibilityTrait::none;
  // The part of it on screen, in screen points.
  Rect frame;

  bool has(unsigned trait) const { return (traits & trait) == trait; }
  // Something a person acts on: Tab stops at it. Disabled controls are passed over.
  bool isFocusable() const;
};

// What each kind of control gives the reader when the screen sets nothing (a label, value, hint or traits
// the screen sets win, except a password's value). The role is what the desktop's bus makes of the traits
// (host/AccessibleProxies.h); the description is the hint. No relation goes to the bus: a name taken
// from a label beside is given as the name itself, and the label is still read on its own before it.
//
// clang-format off
//  kind       | role (traits)         | name                  | description     | value        | states
//  -----------+-----------------------+-----------------------+-----------------+--------------+----------
//  label      | label (staticText)    | its text              | -               | empty        | disabled
//  figure     | label (staticText)    | its caption (the      | -               | empty        | disabled
//  (label     |                       | label named, read     |                 |              |
//  read with  |                       | when asked), its text |                 |              |
//  a caption) |                       | and unit: spokenPairs |                 |              |
//  button     | push button (button)  | its title             | -               | empty        | selected,
//             |                       |                       |                 |              | disabled
//  back arrow | push button (back)    | its title: the screen | -               | empty        | disabled
//             |                       | before's, or 返回       |                 |              |
//  switch     | check box (toggle)    | as the screen names   | -               | 1 on, 0 off  | checked,
//             |                       | it                    |                 |              | disabled
//  check box  | check box (toggle)    | its title             | -               | 1 on, 0 off  | checked,
//             |                       |                       |                 |              | disabled
//  choice     | radio button (button  | its title             | -               | empty        | checked
//  button     | radioButton)          |                       |                 |              | when chosen,
//             |                       |                       |                 |              | disabled
//  text field | text (textEntry)      | the label left of it  | 单位： its unit   | its text     | disabled
//             |                       | on its line, else its | right of it,    |              |
//             |                       | placeholder           | its placeholder |              |
//             |                       |                       | unless the name |              |
//  password   | password text         | as a text field       | as a text field | none, ever   | disabled
//  text view  | text (textEntry)      | as the screen names   | -               | its text     | disabled
//             |                       | it, else its hint     |                 |              | if read-only
//             |                       | where it shows one    |                 |              |
//  segmented  | slider (adjustable)   | the label left of it  | -               | the chosen   | disabled
//             |                       |                       |                 | segment      |
//  page dots  | slider (adjustable)   | 页码                   | -               | 第n页，共m页   | disabled
//  picture    | image (image)         | as the screen names   | -               | empty        | -
//             |                       | it                    |                 |              |
//  tab        | page tab (button tab) | its item's title      | -               | its badge    | selected,
//             |                       |                       |                 |              | disabled
//  table row  | push button where the | what it holds, each   | -               | empty        | selected
//             | table selects, else   | label then value, in  |                 |              |
//             | label                 | reading order         |                 |              |
// clang-format on
//
// What is set on the view, else what its kind gives.
bool isAccessibilityElement(const View& view);
std::string accessibilityLabelOf(const View& view);
std::optional<std::string> accessibilityValueOf(const View& view);
std::string accessibilityHintOf(const View& view);
unsigned accessibilityTraitsOf(const View& view);

// The application's visible windows, back to front, laid out: what a reader reads.
std::vector<std::shared_ptr<Window>> accessibilityWindows();

// The elements of the windows in reading order. A container gives its own list when it has one, else
// its subviews top to bottom and, along a row, left to right; hidden, transparent and off-screen views are
// passed over, and so is everything outside the front-most modal view while one is on screen.
std::vector<AccessibilityElement> accessibilityElements(const std::vector<std::shared_ptr<Window>>& windows);
// The elements inside one view's tree, in reading order, wherever it is.
std::vector<AccessibilityElement> accessibilityElementsInside(const View& view);
// The front-most modal view on screen (an alert, a sheet), or null.
std::shared_ptr<View> accessibilityModalView(const std::vector<std::shared_ptr<Window>>& windows);

// Whether the screen waits for something it asked for: a progress overlay shows, or the message overlay
// in its spinning form. A reader is told so by a busy state, not by words; the end is said only where it
// brings a message (an error).
bool accessibilityBusy(const std::vector<std::shared_ptr<Window>>& windows);
// The passing notice on screen, said without taking the focus: the message overlay's success, error or
// note while it shows; empty otherwise (its spinning form is a busy state, not a notice).
std::string accessibilityNotice();
// A notice for a reader that nothing on screen shows (the phone's announcement), such as who is now logged
// in: said once, as the overlay's are. The last one posted waits for the reader's bridge to take it.
void postAccessibilityAnnouncement(const std::string& text);
std::string takeAccessibilityAnnouncement();

// What a row that is one element says: the labels and values of the elements inside, in reading order.
std::string combinedAccessibilityLabel(const View& view);
// The text of the label left of `view` on the same line in its superview, as a form names its fields.
std::string accessibilityLabelBeside(const View& view);
// The unit a form shows right of `view` on its line (元, 万, 月, %), as a reader says it: "万" alone is
// ten thousand yuan, "万元"; empty where there is none.
std::string accessibilityUnitBeside(const View& view);

// A row's or a card's text as a reader should say it: each caption, then its value with its unit
// ("待收本息 5,286.40元"), pairs apart by a pause. The picture may put captions under their values, or
// the unit in a caption; the reader must never hear a number before what it is, nor without its unit.
// The unit goes after a value that ends in a digit (a value such as "已还款" takes none); an empty
// value leaves the caption alone, an empty caption the value alone.
struct SpokenPair {
  std::string caption;
  std::string value;
  std::string unit;
};
std::string spokenPairs(const std::vector<SpokenPair>& pairs);

// Acts on the element as the reader's double tap does: the view's own activation, else a tap at the
// middle of its part on screen through the same touch path as a finger's. Returns whether it acted.
bool accessibilityActivate(const AccessibilityElement& element);

// What shows behind the view's middle: its background and the grounds of its superviews and of the
// siblings drawn below it that reach there (a colour, or the part of a picture under it), blended, over
// white where none is opaque. High contrast takes texts far enough from it.
Color backgroundBehind(const View& view);

// Orders rectangles as a page is read: by rows top to bottom (a rectangle whose middle lies within the
// first one of a row is on that row, whatever their heights), each row left to right. Returns indexes.
std::vector<std::size_t> readingOrder(const std::vector<Rect>& frames);

}  // namespace ui
