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
  for (std::size_t n = 0; n < characters && at < text.size(); ++n) at += ui::utf8CharacterLength(text, at);
  return at;
}

}  // namespace

bool ProxySpec::sameStandIn(const ProxySpec& other) const {
  return kind == other.kind && role == other.role && id == other.id;
}

bool ProxySpec::operator==(const ProxySpec& other) const {
  return sameStandIn(other) && name == other.name && text == other.text && description == other.description &&
         checked == other.checked && selected == other.selected && enabled == other.enabled &&
         frame == other.frame;
}

ProxySpec proxyFor(const ui::AccessibilityElement& element) {
  ProxySpec spec;
  spec.view = element.view;
  spec.id = element.view.get();
  spec.name = element.label;
  spec.description = element.hint;
  spec.frame = element.frame;
  spec.selected = element.has(selected);
  spec.enabled = !element.has(notEnabled);
  const std::string value = element.value.value_or("");
  if (element.has(secureTextEntry)) {
    spec.kind = ProxyKind::passwordEntry;
    spec.role = ProxyRole::passwordText;
    // The reader hears how many characters there are, as the dots on screen say; no value is given.
    const ui::TextInput* input = ui::TextInput::of(element.view.get());
    const std::size_t count = input ? base::characterCount(input->text()) : 0;
    for (std::size_t i = 0; i < count; ++i) spec.text += kPlaceholder;
  } else if ((element.traits & (textEntry | searchField)) != 0) {
    spec.kind = ProxyKind::entry;
    spec.role = ProxyRole::text;
    spec.text = value.substr(0, prefixBytes(value, kMostEntryCharacters));
  } else if (element.has(adjustable)) {
    spec.kind = ProxyKind::slider;
    spec.role = ProxyRole::slider;
    spec.text = value;
  } else if ((element.traits & (button | link | tab | toggleButton | backButton)) != 0) {
    spec.kind = ProxyKind::button;
    if (element.has(tab)) {
      spec.role = ProxyRole::tab;
    } else if (element.has(link)) {
      spec.role = ProxyRole::link;
    } else if (element.has(toggleButton)) {
      spec.role = ProxyRole::checkBox;
      spec.checked = value == "1";
    } else {
      spec.role = ProxyRole::pushButton;
    }
    // A button's value (a row's figure) is read after its name.
    if (!value.empty() && !element.has(toggleButton))
      spec.description = value + (spec.description.empty() ? "" : "，" + spec.description);
  } else if (element.has(image)) {
    spec.kind = ProxyKind::image;
    spec.role = ProxyRole::image;
  } else {
    spec.kind = ProxyKind::label;
    spec.role = element.has(header) ? ProxyRole::heading : ProxyRole::label;
    spec.text = value.empty() ? element.label : element.label + " " + value;
  }
  return spec;
}

std::vector<ProxySpec> proxiesFor(const std::vector<ui::AccessibilityElement>& elements,
                                  const std::string& alertText, ui::Rect alertFrame) {
  std::vector<ProxySpec> specs;
  specs.reserve(elements.size() + 1);
  if (!alertText.empty()) {
    ProxySpec alert;
    alert.kind = ProxyKind::alert;
    alert.role = ProxyRole::alert;
    alert.name = alertText;
    alert.text = alertText;
    alert.frame = alertFrame;
    specs.push_back(std::move(alert));
  }
  for (const auto& element : elements) specs.push_back(proxyFor(element));
  return specs;
}

}  // namespace host
