#include "platform/host/a11y/AccessibleProxies.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Text.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"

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
  // Steps over whole characters, so a cut here never splits one: one character of "男a" is 3 bytes.
  // A shorter text ends the loop early and is kept whole.
  for (std::size_t n = 0; n < characters && at < text.size(); ++n) at += ui::utf8CharacterLength(text, at);
  return at;
}

}  // namespace

bool StandInPlan::sameStandIn(const StandInPlan& other) const {
  // By the view's ownership, not its address: a view made where a gone one was is another element.
  const bool sameView = !view.owner_before(other.view) && !other.view.owner_before(view);
  // Two empty views count as the same owner, so the overlay's alert, with a null view and id,
  // matches itself from one list to the next.
  return kind == other.kind && role == other.role && id == other.id && sameView;
}

bool StandInPlan::operator==(const StandInPlan& other) const {
  return sameStandIn(other) && name == other.name && text == other.text && description == other.description &&
         checked == other.checked && selected == other.selected && enabled == other.enabled &&
         modal == other.modal && updatesFrequently == other.updatesFrequently && frame == other.frame;
}

StandInPlan proxyFor(const ui::AccessibilityElement& element) {
  StandInPlan plan;
  plan.view = element.view;
  // The bare address serves as a lookup key in keptStandIns and is only compared, since the view
  // may be gone by then.
  plan.id = element.view.get();
  plan.name = element.label;
  plan.description = element.hint;
  plan.frame = element.frame;
  plan.selected = element.has(selected);
  plan.enabled = !element.has(notEnabled);
  plan.updatesFrequently = element.has(ui::AccessibilityTrait::updatesFrequently);
  const std::string value = element.value.value_or("");
  // The first branch that holds wins, so the order matters: secure entry is tested before plain
  // entry, or a password field that is also a text entry would have its value copied into the
  // plan.
  if (element.has(ui::AccessibilityTrait::webPage)) {
    plan.kind = ProxyKind::page;
    plan.role = ProxyRole::page;
  } else if (element.has(secureTextEntry)) {
    plan.kind = ProxyKind::passwordEntry;
    plan.role = ProxyRole::passwordText;
    // The reader hears how many characters there are, as the dots on screen say; no value is given.
    const ui::TextInput* input = ui::TextInput::of(element.view.get());
    // With no input behind the view the count is 0 and the text stays empty; a password of four
    // characters gives four dots.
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
    // The bus's value is a number; the words (男, 第2页) go as the value's text, which readers say in
    // place of the number. A slider with no name of its own is named by them.
    if (plan.name.empty()) plan.name = value;
  } else if ((element.traits & (button | link | tab | toggleButton | backButton)) != 0) {
    // These all answer to a click, so they share one kind and differ only in role; an element that
    // is both tab and link becomes a tab.
    plan.kind = ProxyKind::button;
    if (element.has(tab)) {
      plan.role = ProxyRole::tab;
    } else if (element.has(link)) {
      plan.role = ProxyRole::link;
    } else if (element.has(toggleButton)) {
      plan.role = ProxyRole::checkBox;
      // A toggle's value is its state, not words, which is why it is kept out of the description
      // below.
      plan.checked = value == "1";
    } else if (element.has(ui::AccessibilityTrait::radioButton)) {
      plan.role = ProxyRole::radioButton;
      plan.checked = element.has(selected);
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
    // The name stays the bare label while the text adds the value: label "Total" with value "5"
    // reads "Total 5".
    plan.text = value.empty() ? element.label : element.label + " " + value;
  }
  return plan;
}

std::vector<StandInPlan> proxiesFor(const std::vector<ui::AccessibilityElement>& elements,
                                    const std::string& alertText, ui::Rect alertFrame,
                                    const std::shared_ptr<ui::View>& modal) {
  std::vector<StandInPlan> plans;
  plans.reserve(elements.size() + 1);
  if (!alertText.empty()) {
    StandInPlan alert;
    alert.kind = ProxyKind::alert;
    alert.role = ProxyRole::alert;
    alert.name = alertText;
    alert.text = alertText;
    alert.frame = alertFrame;
    // Each alert or sheet is an object of its own, so the next one is announced as it appears.
    alert.view = modal;
    alert.id = modal.get();
    // Without a modal view this is the overlay's notice, which takes no focus and, in holdersOf,
    // holds no elements.
    alert.modal = modal != nullptr;
    plans.push_back(std::move(alert));
  }
  for (const auto& element : elements) plans.push_back(proxyFor(element));
  return plans;
}

std::vector<std::optional<std::size_t>> holdersOf(const std::vector<StandInPlan>& plans) {
  std::vector<std::optional<std::size_t>> holders(plans.size());
  std::optional<std::size_t> alert;
  // Held strongly for the whole pass, so the view stays alive while its raw pointer is used in the
  // descendant checks.
  std::shared_ptr<ui::View> alertView;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].kind == ProxyKind::alert) {
      if (auto view = plans[i].view.lock(); view && plans[i].modal) {
        alert = i;
        alertView = std::move(view);
      }
      // An alert gets no holder itself. Since the list is walked once, an alert can hold only
      // plans that come after it.
      continue;
    }
    auto view = plans[i].view.lock();
    if (alert && view && view->isDescendantOfView(alertView.get())) holders[i] = alert;
  }
  return holders;
}

std::vector<std::optional<std::size_t>> keptStandIns(const std::vector<StandInPlan>& was,
                                                     const std::vector<StandInPlan>& now) {
  // A multimap, because several plans may carry the same id.
  std::unordered_multimap<const ui::View*, std::size_t> byView;
  byView.reserve(was.size());
  for (std::size_t i = 0; i < was.size(); ++i) byView.emplace(was[i].id, i);
  std::vector<std::optional<std::size_t>> kept(now.size());
  for (std::size_t j = 0; j < now.size(); ++j) {
    auto [from, to] = byView.equal_range(now[j].id);
    for (auto it = from; it != to; ++it) {
      if (!now[j].sameStandIn(was[it->second])) continue;
      kept[j] = it->second;
      byView.erase(it);
      break;
    }
  }
  return kept;
}

TextEdit textEdit(const std::string& was, const std::string& now) {
  const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  // Bytes are compared first, then the cut moves back to a character's start. From "é" (C3 A9) to
  // "è" (C3 A8) the first byte matches, but head returns to 0, giving one character deleted and
  // "è" inserted.
  std::size_t head = 0;
  const std::size_t shorter = std::min(was.size(), now.size());
  while (head < shorter && was[head] == now[head]) ++head;
  // Back to the start of the character the texts part in.
  while (head > 0 && head < was.size() && isContinuation(was[head])) --head;
  while (head > 0 && head < now.size() && isContinuation(now[head])) --head;
  // The tail may not reach into the head, or repeated letters would be counted twice: "aa" to
  // "aaa" has head 2 and tail 0, so one "a" is inserted at 2.
  std::size_t tail = 0;
  while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  // The kept end starts on a whole character.
  while (tail > 0 && isContinuation(was[was.size() - tail])) --tail;
  TextEdit edit;
  // Head and tail are byte counts; the edit's position and length are given in characters.
  edit.at = base::characterCount(std::string_view(was).substr(0, head));
  edit.deleted = base::characterCount(std::string_view(was).substr(head, was.size() - head - tail));
  edit.inserted = now.substr(head, now.size() - head - tail);
  return edit;
}

FocusTarget focusAfterSync(const FocusSituation& s) {
  using Kind = FocusTarget::Kind;
  if (s.alertAppeared && s.keyboard) return {Kind::standIn, *s.keyboard, false};
  // Index 0 is the alert's, as proxiesFor puts it first.
  if (s.alertAppeared) return {Kind::standIn, 0, true};
  if (s.alertWent && s.remembered) return {Kind::standIn, *s.remembered, true};
  // With no title this falls through to the keyboard rows below.
  if ((s.alertWent || s.screenChanged) && s.title) return {Kind::standIn, *s.title, true};
  if (s.titleCame && s.title && s.onChosen && !s.keyboardMoved) return {Kind::standIn, *s.title, true};
  if (s.keyboard && (s.keyboardMoved || !s.onChosen)) return {Kind::standIn, *s.keyboard, false};
  if (s.onChosen) return {Kind::stay, 0, true};
  return {Kind::picture, 0, false};
}

}  // namespace host
