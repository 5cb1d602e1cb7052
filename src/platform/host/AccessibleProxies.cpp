#include "platform/host/AccessibleProxies.h"

#include "platform/base/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

namespace host {

namespace {

using ui::AccessibilityTrait::adjustable;
using ui::AccessibilityTrait::backButton;
using ui::AccessibilityTrait::button;
using ui::AccessibilityTrait::header;
using ui::AccessibilityTrait::image;
using ui::AccessibilityTrait::link;
using ui::AccessibilityTrait::notEnabled;
using ui::AccessibilityTrait::searchField;
using ui::AccessibilityTrait::secureTextEntry;
using ui::AccessibilityTrait::selected;
using ui::AccessibilityTrait::tab;
using ui::AccessibilityTrait::textEntry;
using ui::AccessibilityTrait::toggleButton;

// A stand-in for a password shows this in place of each character.
constexpr const char* kPlaceholder = "•";

// The bytes of the first `characters` characters of `text`.
std::size_t prefixBytes(const std::string& text, std::size_t characters) {
  std::size_t at = 0;
  // Steps by whole characters so the cut does not split one: for "éa" and one character the result
  // is 2 bytes. A shorter text ends the loop early.
  for (std::size_t n = 0; n < characters && at < text.size(); ++n) at += ui::utf8CharacterLength(text, at);
  return at;
}

}  // namespace

bool StandInPlan::sameStandIn(const StandInPlan& other) const {
  return kind == other.kind && role == other.role && id == other.id;
}

bool StandInPlan::operator==(const StandInPlan& other) const {
  // `view` is left out because `id` already stands for it. A new field that is shown must be added
  // here, or a change in it alone compares as equal.
  return sameStandIn(other) && name == other.name && text == other.text && description == other.description &&
         checked == other.checked && selected == other.selected && enabled == other.enabled &&
         frame == other.frame;
}

StandInPlan proxyFor(const ui::AccessibilityElement& element) {
  StandInPlan plan;
  plan.view = element.view;
  plan.id = element.view.get();
  plan.name = element.label;
  plan.description = element.hint;
  plan.frame = element.frame;
  plan.selected = element.has(selected);
  plan.enabled = !element.has(notEnabled);
  const std::string value = element.value.value_or("");
  // Tested before the plain entry, whose branch copies the value: an element with both traits must
  // not get there.
  if (element.has(secureTextEntry)) {
    plan.kind = ProxyKind::passwordEntry;
    plan.role = ProxyRole::passwordText;
    // The reader hears how many characters there are, as the dots on screen say; no value is given.
    const ui::TextInput* input = ui::TextInput::of(element.view.get());
    const std::size_t count = input ? base::characterCount(input->text()) : 0;
    for (std::size_t i = 0; i < count; ++i) plan.text += kPlaceholder;
  } else if ((element.traits & (textEntry | searchField)) != 0) {
    plan.kind = ProxyKind::entry;
    plan.role = ProxyRole::text;
    plan.text = value.substr(0, prefixBytes(value, kMostEntryCharacters));
  } else if (element.has(adjustable)) {
    plan.kind = ProxyKind::slider;
    plan.role = ProxyRole::slider;
    plan.text = value;
  } else if ((element.traits & (button | link | tab | toggleButton | backButton)) != 0) {
    plan.kind = ProxyKind::button;
    if (element.has(tab)) {
      plan.role = ProxyRole::tab;
    } else if (element.has(link)) {
      plan.role = ProxyRole::link;
    } else if (element.has(toggleButton)) {
      plan.role = ProxyRole::checkBox;
      // Only the exact value "1" is checked; a missing value counts as unchecked.
      plan.checked = value == "1";
    } else {
      plan.role = ProxyRole::pushButton;
    }
    // A button's value (a row's figure) is read after its name.
    if (!value.empty() && !element.has(toggleButton))
      plan.description = value + (plan.description.empty() ? "" : "，" + plan.description);
  } else if (element.has(image)) {
    plan.kind = ProxyKind::image;
    plan.role = ProxyRole::image;
  } else {
    plan.kind = ProxyKind::label;
    plan.role = element.has(header) ? ProxyRole::heading : ProxyRole::label;
    // Label "Total" with value "5" gives "Total 5", while the name stays "Total".
    plan.text = value.empty() ? element.label : element.label + " " + value;
  }
  return plan;
}

std::vector<StandInPlan> proxiesFor(const std::vector<ui::AccessibilityElement>& elements,
                                    const std::string& alertText, ui::Rect alertFrame) {
  std::vector<StandInPlan> plans;
  plans.reserve(elements.size() + 1);
  if (!alertText.empty()) {
    StandInPlan alert;
    alert.kind = ProxyKind::alert;
    alert.role = ProxyRole::alert;
    alert.name = alertText;
    alert.text = alertText;
    alert.frame = alertFrame;
    plans.push_back(std::move(alert));
  }
  for (const auto& element : elements) plans.push_back(proxyFor(element));
  return plans;
}

}  // namespace host
