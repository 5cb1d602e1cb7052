#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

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

// What a row that is one element says: the labels and values of the elements inside, in reading order.
std::string combinedAccessibilityLabel(const View& view);
// The text of the label left of `view` on the same line in its superview, as a form names its fields.
std::string accessibilityLabelBeside(const View& view);
// The unit a form shows right of `view` on its line (元, 万, 月, %), as a reader says it: "万" alone is
// ten thousand yuan, "万元"; empty where there is none.
std::string accessibilityUnitBeside(const View& view);

// Acts on the element as the reader's double tap does: the view's own activation, else a tap at the
// middle of its part on screen through the same touch path as a finger's. Returns whether it acted.
bool accessibilityActivate(const AccessibilityElement& element);

// What shows behind the view: its background and its superviews', blended, over white where none is
// opaque. High contrast takes texts far enough from it.
Color backgroundBehind(const View& view);

// Orders rectangles as a page is read: by rows top to bottom (a rectangle whose middle lies within the
// first one of a row is on that row, whatever their heights), each row left to right. Returns indexes.
std::vector<std::size_t> readingOrder(const std::vector<Rect>& frames);

}  // namespace ui
