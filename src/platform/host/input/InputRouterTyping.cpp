// The router's typing: text an input method or a key committed, and pastes, at the caret of the input
// being edited and only where the phone's keyboard could have typed it.
#include "platform/host/input/InputRouter.h"

#include <algorithm>
#include <utility>

#include "platform/host/input/InputRouterInternal.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextLineBreaks.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"

namespace host {

using router_internal::keyboardTypeOf;

namespace {

bool isNumberField(const ui::View& input) {
  const ui::KeyboardType type = keyboardTypeOf(input);
  return type == ui::KeyboardType::numberPad || type == ui::KeyboardType::decimalPad ||
         type == ui::KeyboardType::phonePad;
}

// The characters of UTF-8 text, each with its code point, while `f` answers true.
template <class F>
void forEachCharacter(const std::string& text, F f) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = ui::utf8CharacterLength(text, i);
    if (!f(ui::utf8CodePointAt(text, i), text.substr(i, n))) return;
    i += n;
  }
}

// What of `text` did not arrive, when an input went from `before` to `after` as `text` replaced
// `selection`: the end that a bound cut off, or all of it.
std::string notArrived(const std::string& before, ui::Range selection, const std::string& after,
                       const std::string& text) {
  const std::string head = ui::utf16Substring(before, ui::Range{0, selection.location});
  const std::size_t tailStart = ui::utf16ToByteOffset(before, selection.end());
  const std::size_t tail = before.size() - std::min(before.size(), tailStart);
  if (after.size() < head.size() + tail || after.compare(0, head.size(), head) != 0 ||
      after.compare(after.size() - tail, tail, before, tailStart) != 0)
    return text;
  const std::size_t arrived = after.size() - head.size() - tail;
  if (arrived > text.size() || text.compare(0, arrived, after, head.size(), arrived) != 0) return text;
  return text.substr(arrived);
}

// An input method's full-width digits and point, as a pad types them.
std::string withAsciiDigits(const std::string& text) {
  std::string out;
  forEachCharacter(text, [&](char32_t cp, const std::string& character) {
    if (cp >= U'\uFF10' && cp <= U'\uFF19') {
      out.push_back(static_cast<char>('0' + (cp - U'\uFF10')));
    } else if (cp == U'\uFF0E') {
      out.push_back('.');
    } else {
      out += character;
    }
    return true;
  });
  return out;
}

// Whether the input is in a window, with it and every view it is in shown.
bool isOnScreen(const std::shared_ptr<ui::View>& input) {
  if (!input || !input->isInWindow()) return false;
  for (auto view = input; view; view = view->superview()) {
    if (view->isHidden()) return false;
  }
  return true;
}

}  // namespace

ui::View* InputRouter::inputForTyping() {
  if (auto* input = ui::Responder::currentFirstResponderView()) return input;
  // The return key ended the editing of a text view; on the phone the next key would be pressed on the
  // keyboard that went with it, so the text goes back into that view as long as it is still there.
  auto returned = returnedFrom_.lock();
  returnedFrom_.reset();
  if (!isOnScreen(returned) || !ui::AlertView::visibleAlerts().empty()) return nullptr;
  return returned->becomeFirstResponder() ? returned.get() : nullptr;
}

bool InputRouter::resumeEditingForKey() {
  if (ui::Responder::currentFirstResponder() || returnedFrom_.expired()) return false;
  return inputForTyping() != nullptr;
}

bool InputRouter::commitText(const std::string& text) {
  if (text.empty()) return false;
  auto* input = inputForTyping();
  // ---- Keyboard focus: with nothing being edited, Space presses the focused control.
  if (!input) return text == " " && ui::KeyboardFocus::shared().pressKey(ui::KeyboardFocus::Key::activate);
  // ---- end of keyboard focus
  return commitInto(*input, text);
}

bool InputRouter::commitInto(ui::View& into, const std::string& committed) {
  ui::View* input = &into;
  ui::TextInput* text_input = ui::TextInput::of(input);
  if (!text_input) return false;
  auto keep = input->weak_from_this().lock();
  // What the input method composed ends in what it commits.
  text_input->setMarkedText({});
  // A line copied with its break, into an input of one line, is the line.
  const std::string line = text_input->isSingleLine() ? ui::asOneLine(committed) : committed;
  if (line.empty()) return false;
  const std::string text = isNumberField(*input) ? withAsciiDigits(line) : line;
  if (refusalNotice()) {
    refuseTyping(*input, text, text);
    return false;
  }
  // Nothing the phone's keyboard could not type goes in, not even the part before it: "1e3" is no 1.
  const ui::KeyboardType type = keyboardTypeOf(*input);
  std::string refused;
  forEachCharacter(text, [&](char32_t cp, const std::string& character) {
    if (ui::Keyboard::takesTypedCharacter(type, cp)) return true;
    refused = character;
    return false;
  });
  if (!refused.empty()) {
    refuseTyping(*input, refused, text);
    return false;
  }
  // Whole, as a paste, at the caret: the desktop's keys are no phone pad, so nothing typed is dropped on
  // the way and the delegate and the screen's own check see the text as typed, where it was typed.
  const std::string before = text_input->text();
  const ui::Range selection = text_input->selectedRange();
  const std::size_t bound = text_input->maximumLength();
  const bool changed = text_input->replaceCharactersInRange(selection, text);
  if (const std::string& after = text_input->text();
      !ui::isUtf16Replacement(after, before, selection, text)) {
    const bool overBound =
        bound > 0 && ui::utf16Length(before) - selection.length + ui::utf16Length(text) > bound;
    const std::string lost = notArrived(before, selection, after, text);
    if (overBound) {
      refuseTyping(*input, lost, lost, bound);
    } else if (isNumberField(*input)) {
      refuseTyping(*input, lost, lost);
    }
  }
  return changed;
}

bool InputRouter::requestPaste() {
  auto* input = inputForTyping();
  pasteAsked_ = input != nullptr;
  pasteTarget_ = input ? input->weak_from_this() : std::weak_ptr<ui::View>();
  return pasteAsked_;
}

bool InputRouter::paste(const std::string& text, std::size_t leftOut, bool moreLeftOut, std::size_t nuls) {
  if (!pasteAsked_ && !requestPaste()) return false;
  pasteAsked_ = false;
  // Only where the person asked for it: after the editing moved or ended, the text goes nowhere.
  auto keep = std::exchange(pasteTarget_, {}).lock();
  if (!isOnScreen(keep) || !keep->isFirstResponder()) return false;
  ui::View* input = keep.get();
  ui::TextInput* text_input = ui::TextInput::of(input);
  if (!text_input) return false;
  // What the input method was composing stays out of the text pasted.
  resetComposition();
  pasteLeftOut_ = leftOut;
  pasteMoreLeftOut_ = moreLeftOut && leftOut > 0;
  pasteNuls_ = nuls;
  // A paste is an undo step of its own, as is what is typed after it.
  text_input->endTypingRun();
  const bool changed = !text.empty() && commitInto(*input, text);
  text_input->endTypingRun();
  // The whole start went in, and only what the clipboard held beyond it is missing.
  // A NUL taken out is said even where nothing else of the paste went in.
  if ((pasteLeftOut_ > 0 && changed) || pasteNuls_ > 0) refuseTyping(*input, {}, {});
  pasteLeftOut_ = 0;
  pasteMoreLeftOut_ = false;
  pasteNuls_ = 0;
  return changed;
}

void InputRouter::pasteFailed(bool timedOut) {
  pasteAsked_ = false;
  pasteTarget_.reset();
  const std::string message =
      timedOut ? "剪贴板5秒内没有给出文字，什么都没有粘贴。" : "剪贴板的文字没有读到，什么都没有粘贴。";
  // One notice at a time: failures while it stands (a held Ctrl+V) say the latest in it.
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (pasteFailure_ && alert == pasteFailure_) return pasteFailure_->setMessage(message);
  }
  pasteFailure_ = ui::AlertView::create("粘贴失败", message, {}, std::string("好"));
  pasteFailure_->show();
}

}  // namespace host
