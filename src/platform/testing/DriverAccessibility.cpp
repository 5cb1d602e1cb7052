// The driver's reading of the screen as a screen reader does, and its keys for the keyboard focus.
#include "platform/testing/Driver.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/View.h"

namespace testing {

std::vector<ui::AccessibilityElement> Driver::accessibilityElements() const {
  return ui::accessibilityElements(windows());
}

std::optional<ui::AccessibilityElement> Driver::accessibilityElement(const std::string& label) const {
  for (auto& e : accessibilityElements())
    if (e.label == label) return e;
  return std::nullopt;
}

bool Driver::activate(const std::string& label) {
  waitForTransitions();
  auto element = accessibilityElement(label);
  if (!element) {
    DriverFailure() << "activate: no element reads \"" << label << "\"";
    return false;
  }
  if (!ui::accessibilityActivate(*element)) {
    DriverFailure() << "activate: \"" << label << "\" (" << ui::accessibilityTraitNames(element->traits)
                    << ") took no activation";
    return false;
  }
  return true;
}

bool Driver::adjust(const std::string& label, bool increment) {
  waitForTransitions();
  auto element = accessibilityElement(label);
  if (!element || !element->has(ui::AccessibilityTrait::adjustable)) {
    DriverFailure() << "adjust: no adjustable element reads \"" << label << "\"";
    return false;
  }
  return increment ? element->view->accessibilityIncrement() : element->view->accessibilityDecrement();
}

bool Driver::pressKey(ui::KeyboardFocus::Key key) {
  waitForTransitions();
  return ui::KeyboardFocus::shared().pressKey(key, windows());
}

bool Driver::tabTo(const std::string& label, bool backwards) {
  waitForTransitions();
  const auto key = backwards ? ui::KeyboardFocus::Key::backtab : ui::KeyboardFocus::Key::tab;
  // Once round the screen: until the focus comes back to where the first key put it. Tab scrolls each
  // control into view, so a list shows more of its rows as the focus walks it; a bound stops a list that
  // would grow for ever.
  constexpr std::size_t kBound = 2000;
  std::shared_ptr<ui::View> first;
  for (std::size_t i = 0; i < kBound; ++i) {
    if (!ui::KeyboardFocus::shared().pressKey(key, windows())) break;
    auto focused = focusedElement();
    if (focused && focused->label == label) return true;
    if (!focused) continue;
    if (!first) {
      first = focused->view;
    } else if (focused->view == first) {
      break;
    }
  }
  DriverFailure() << "tabTo: Tab never reached \"" << label << "\"";
  return false;
}

std::optional<ui::AccessibilityElement> Driver::focusedElement() const {
  return ui::KeyboardFocus::shared().focusedElement(windows());
}

}  // namespace testing
