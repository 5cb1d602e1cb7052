#include "platform/host/input/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextLineBreaks.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/PinchGestureRecognizer.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/ScrollView.h"

namespace host {

namespace {

ui::Point inWindow(const ui::View& window, ui::Point point) {
  return ui::Point{point.x - window.frame().x(), point.y - window.frame().y()};
}

// How far the pointer may wander between press and release and still click, as far as a tap may.
constexpr double kClickMovement = 10;

ui::KeyboardType keyboardTypeOf(const ui::View& input) {
  const ui::TextInput* text = ui::TextInput::of(&input);
  return text ? text->keyboardType() : ui::KeyboardType::defaultType;
}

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

// The notice's reply button goes back to the router that raised it, as long as it is there.
class RefusalAnswer : public ui::AlertViewDelegate {
 public:
  explicit RefusalAnswer(std::function<void()> answered) : answered_(std::move(answered)) {}
  void alertViewWillDismissWithButtonIndex(ui::AlertView&, int) override { answered_(); }

 private:
  std::function<void()> answered_;
};

// The view right under the window that holds `view`: the screen it is on, or an overlay (an alert, a
// sheet) over the screens.
std::shared_ptr<ui::View> layerOf(std::shared_ptr<ui::View> view) {
  while (view && view->superview() && !view->superview()->isWindow()) view = view->superview();
  return view;
}

// Whether a click on `hit` is a tap beside `input`: on the input's own screen, not on a text input.
bool isBeside(const std::shared_ptr<ui::View>& hit, const std::shared_ptr<ui::View>& input) {
  for (auto view = hit; view; view = view->superview()) {
    if (view->isTextInput()) return false;
  }
  return hit && layerOf(hit) == layerOf(input);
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

// A refused character as the notice names it: a blank between quotes reads as nothing at all.
std::string named(const std::string& character) {
  if (character == " " || character == "\u3000") return "空格";
  return "“" + character + "”";
}

// What an input of a keyboard type takes, said without quoting what it refused; empty for the letters,
// which take any text.
std::string whatItTakes(ui::KeyboardType type) {
  switch (type) {
    case ui::KeyboardType::numberPad:
      return "这一栏只收数字";
    case ui::KeyboardType::decimalPad:
      return "这一栏只收数字和小数点";
    case ui::KeyboardType::phonePad:
      return "这一栏只收数字和+*#";
    default:
      return {};
  }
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

InputRouter::InputRouter() {
  auto& center = base::NotificationCenter::defaultCenter();
  observers_.push_back(center.observe(ui::Keyboard::kTextInputDidBeginEditingNotification,
                                      [this](const base::Notification& n) {
                                        auto* input = static_cast<const ui::View*>(n.sender);
                                        if (!input) return;
                                        if (isPasswordField(*input)) {
                                          passwordRun_ = true;
                                        } else if (!keyMovesEditing_) {
                                          passwordRun_ = false;
                                        }
                                        if (inputMethod_.editingBegan)
                                          inputMethod_.editingBegan(inputPurposeOf(*input));
                                        updateInputMethodFocus();
                                      }));
  // Before the editing moves or ends, while the input composed for is still the one edited.
  observers_.push_back(center.observe(ui::Keyboard::kTextInputWillEndEditingNotification,
                                      [this](const base::Notification&) { resetComposition(); }));
  observers_.push_back(
      center.observe(ui::Keyboard::kTextInputDidEndEditingNotification, [this](const base::Notification&) {
        if (!ui::Responder::incomingFirstResponder() && !keyMovesEditing_) passwordRun_ = false;
        updateInputMethodFocus();
      }));
  observers_.push_back(
      center.observe(ui::Keyboard::kTextInputTextSetNotification, [this](const base::Notification& n) {
        auto* edited = ui::Responder::currentFirstResponderView();
        if (edited && n.sender == edited) resetComposition();
      }));
}

InputRouter::~InputRouter() = default;

InputRouter::InputPurpose InputRouter::inputPurposeOf(const ui::View& input) const {
  if (isPasswordField(input)) return InputPurpose::password;
  switch (keyboardTypeOf(input)) {
    case ui::KeyboardType::numberPad:
      return InputPurpose::digits;
    case ui::KeyboardType::decimalPad:
      return InputPurpose::number;
    case ui::KeyboardType::phonePad:
      return InputPurpose::phone;
    default:
      return InputPurpose::freeForm;
  }
}

bool InputRouter::isPasswordField(const ui::View& input) const {
  // A field once secure stays a password field when an eye reveals it.
  const ui::TextInput* text = ui::TextInput::of(&input);
  return text && text->isPasswordField();
}

void InputRouter::setInputMethod(InputMethod inputMethod) {
  inputMethod_ = std::move(inputMethod);
  ui::TextInput* input = ui::TextInput::beingEdited();
  if (input && inputMethod_.editingBegan) inputMethod_.editingBegan(inputPurposeOf(input->textInputView()));
  imFocused_ = ui::TextInput::beingEdited() != nullptr && windowActive_;
  if (inputMethod_.focus) inputMethod_.focus(imFocused_);
}

void InputRouter::setWindowActive(bool active) {
  windowActive_ = active;
  updateInputMethodFocus();
}

void InputRouter::updateInputMethodFocus() {
  const bool focused = windowActive_ && ui::TextInput::beingEdited() != nullptr;
  if (focused == imFocused_) return;
  imFocused_ = focused;
  if (inputMethod_.focus) inputMethod_.focus(focused);
}

bool InputRouter::cutRequested() {
  if (!clipboardWriter_) {
    ui::TextInput* input = ui::TextInput::beingEdited();
    return input && input->deleteForward();
  }
  auto cut = cutSelection();
  if (!cut) return false;
  clipboardWriter_(*cut);
  return true;
}

void InputRouter::resetComposition() {
  if (ui::TextInput* input = ui::TextInput::beingEdited()) input->setMarkedText({});
  if (inputMethod_.reset) inputMethod_.reset();
}

std::shared_ptr<ui::View> InputRouter::windowAt(ui::Point point) {
  auto windows = ui::Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    if (window->isHidden()) continue;
    window->layoutIfNeeded();
    if (window->hitTest(inWindow(*window, point))) return window;
  }
  return nullptr;
}

void InputRouter::press(ui::Point point) {
  cancel();
  returnedFrom_.reset();
  passwordRun_ = false;
  // ---- Keyboard focus: a pointer in use hides the ring until the keyboard moves the focus again.
  ui::KeyboardFocus::shared().pointerPressed();
  // The click may move the caret or the editing: what was composed stays where it was begun.
  if (ui::Responder::currentFirstResponder()) resetComposition();
  if (ui::Keyboard::isVisible() && ui::Keyboard::frame().contains(point)) {
    onKeyboard_ = true;
    const auto keys = ui::Keyboard::keys();
    const std::string* key = ui::Keyboard::keyAt(keys, point);
    keyboardKey_ = key ? *key : std::string();
    return;
  }
  auto window = windowAt(point);
  if (!window) return;
  touchOrigin_ = window->frame().origin;
  touch_ = std::make_unique<ui::TouchSequence>(window, inWindow(*window, point));
  pressPoint_ = point;
  auto* edited = ui::Responder::currentFirstResponderView();
  if (edited && edited->isTextInput() && isBeside(touch_->hitView(), edited->shared_from_this())) {
    editedAtPress_ = edited->weak_from_this();
  }
}

void InputRouter::pressBesideScreen(ui::Point point) {
  cancel();
  returnedFrom_.reset();
  if (ui::Responder::currentFirstResponder()) resetComposition();
  pressBeside_ = true;
  pressPoint_ = point;
  auto* edited = ui::Responder::currentFirstResponderView();
  if (edited && edited->isTextInput()) editedAtPress_ = edited->weak_from_this();
}

void InputRouter::move(ui::Point point, double seconds) {
  if (pressBeside_ && std::hypot(point.x - pressPoint_.x, point.y - pressPoint_.y) > kClickMovement)
    editedAtPress_.reset();
  if (!touch_) return;
  if (std::hypot(point.x - pressPoint_.x, point.y - pressPoint_.y) > kClickMovement) editedAtPress_.reset();
  touch_->moveTo(ui::Point{point.x - touchOrigin_.x, point.y - touchOrigin_.y}, seconds);
}

void InputRouter::release(ui::Point point) {
  if (onKeyboard_) {
    onKeyboard_ = false;
    const auto keys = ui::Keyboard::keys();
    const std::string* key = ui::Keyboard::keyAt(keys, point);
    // The keyboard waits under the notice of refused typing like the rest of the screen.
    if (key && *key == keyboardKey_ && !refusalNotice()) ui::Keyboard::pressKey(*key);
    keyboardKey_.clear();
    return;
  }
  if (!touch_ && !pressBeside_) return;
  move(point, 0.0);
  pressBeside_ = false;
  if (auto touch = std::move(touch_)) touch->end();
  // After the click did its own work (a button may read the field, or move editing elsewhere itself).
  auto edited = std::exchange(editedAtPress_, {}).lock();
  if (edited && edited->isFirstResponder()) {
    if (auto window = edited->window()) window->endEditing(false);
  }
}

void InputRouter::cancel() {
  onKeyboard_ = false;
  pressBeside_ = false;
  keyboardKey_.clear();
  editedAtPress_.reset();
  if (auto touch = std::move(touch_)) touch->cancel();
}

bool InputRouter::isPressed() const {
  return touch_ != nullptr || onKeyboard_ || pressBeside_;
}

bool InputRouter::scroll(ui::Point point, double dx, double dy) {
  auto window = windowAt(point);
  if (!window) return false;
  auto hit = window->hitTest(inWindow(*window, point));
  for (auto view = hit; view; view = view->superview()) {
    auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view);
    if (!scrollView || !scrollView->isScrollEnabled()) continue;
    if (!scrollView->scrollByWheel(ui::Point{dx, dy})) continue;
    return true;
  }
  return false;
}

bool InputRouter::pinch(ui::Point point, double scale) {
  auto window = windowAt(point);
  if (!window || !(scale > 0)) return false;
  for (auto view = window->hitTest(inWindow(*window, point)); view; view = view->superview()) {
    for (const auto& recognizer : view->gestureRecognizers()) {
      auto pinch = std::dynamic_pointer_cast<ui::PinchGestureRecognizer>(recognizer);
      if (!pinch || !pinch->isEnabled()) continue;
      pinch->deliverPinch(scale);
      return true;
    }
  }
  return false;
}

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

void InputRouter::setMarkedText(const std::string& text) {
  ui::TextInput* input = ui::TextInput::beingEdited();
  if (!input || refusalNotice()) return;
  input->setMarkedText(text);
}

std::shared_ptr<ui::AlertView> InputRouter::refusalNotice() const {
  if (!refusal_) return nullptr;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (alert == refusal_) return refusal_;
  }
  return nullptr;
}

void InputRouter::refuseTyping(const ui::View& input, const std::string& refused, const std::string& notTyped,
                               std::size_t bound) {
  if (!refusalNotice()) {
    firstRefused_ = refused;
    refusedBound_ = bound;
    notTypedCount_ = 0;
    nulsNotTyped_ = 0;
    moreNotTyped_ = false;
    refusedSecret_ = false;
    refusal_ = ui::AlertView::create("没有输入", "", {}, std::string("好"));
    refusalDelegate_ = std::make_shared<RefusalAnswer>([this] { refusalAnswered(); });
    refusal_->setDelegate(refusalDelegate_);
    refusedInput_ = std::const_pointer_cast<ui::View>(input.shared_from_this());
  }
  // Typing aimed at a password field, or a notice about one, or typing that began in one, quotes nothing
  // typed.
  if (isPasswordField(input) || passwordRun_) refusedSecret_ = true;
  if (auto standing = refusedInput_.lock(); standing && isPasswordField(*standing)) refusedSecret_ = true;
  // The notice names the one character refused and counts the rest, with what a paste never brought:
  // what was typed may be a password typed into the wrong input.
  notTypedCount_ += base::characterCount(notTyped) + std::exchange(pasteLeftOut_, 0) + pasteNuls_;
  nulsNotTyped_ += std::exchange(pasteNuls_, 0);
  moreNotTyped_ = std::exchange(pasteMoreLeftOut_, false) || moreNotTyped_;
  // Where the host stopped reading a paste, the count is a floor: "N多" is "more than N".
  const std::string more = moreNotTyped_ ? "多" : "";
  const std::string count = std::to_string(notTypedCount_) + more;
  const std::string what = refusedBound_ > 0 ? "这一栏最多收" + std::to_string(refusedBound_) + "个字"
                                             : "这一栏不收" + named(firstRefused_);
  const std::size_t cut = notTypedCount_ - nulsNotTyped_;
  const std::string nuls = std::to_string(nulsNotTyped_) + "个空字符（NUL）";
  if (firstRefused_.empty() && nulsNotTyped_ == 0) {
    refusal_->setMessage("粘贴的文字太长，最后" + count + "个字没有输入。");
  } else if (firstRefused_.empty() && cut == 0) {
    refusal_->setMessage("粘贴的文字里有" + nuls + "，没有输入。");
  } else if (firstRefused_.empty()) {
    refusal_->setMessage("粘贴的文字太长，最后" + std::to_string(cut) + more + "个字没有输入；另有" + nuls +
                         "也没有输入。");
  } else if (refusedSecret_) {
    const std::string takes = whatItTakes(keyboardTypeOf(input));
    if (refusedBound_ > 0) {
      refusal_->setMessage(what + "，多出的字符没有输入。");
    } else if (!takes.empty()) {
      refusal_->setMessage(takes + "，刚才输入的字符没有输入。");
    } else {
      refusal_->setMessage("这一栏不收刚才输入的字符，它们没有输入。");
    }
  } else if (refusedBound_ > 0) {
    refusal_->setMessage(what + "，多出的" + count + "个字没有输入。");
  } else if (notTypedCount_ <= 1) {
    refusal_->setMessage(what + "，它没有输入。");
  } else {
    refusal_->setMessage(what + "，它和另外" + std::to_string(notTypedCount_ - 1) + more +
                         "个字都没有输入。");
  }
  refusal_->show();
  // A form showing figures of its text learns that the text is not what was typed.
  base::NotificationCenter::defaultCenter().post(ui::Keyboard::kTypingRefusedNotification,
                                                 static_cast<const ui::View*>(&input),
                                                 std::const_pointer_cast<ui::View>(input.shared_from_this()));
}

void InputRouter::refusalAnswered() {
  auto input = std::exchange(refusedInput_, {}).lock();
  base::NotificationCenter::defaultCenter().post(ui::Keyboard::kTypingRefusalAnsweredNotification,
                                                 static_cast<const ui::View*>(input.get()), input);
}

std::shared_ptr<ui::AlertView> InputRouter::standingNotice() const {
  if (auto notice = refusalNotice()) return notice;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (pasteFailure_ && alert == pasteFailure_) return pasteFailure_;
  }
  return nullptr;
}

// ---- Keyboard focus: the keys that go to the focus rather than to the input being edited. Tab always
// does, so it reaches the buttons between and after the fields; the rest only while nothing is edited.
std::optional<ui::KeyboardFocus::Key> InputRouter::keyboardFocusKey(Key key, bool editing) {
  using Focus = ui::KeyboardFocus::Key;
  if (key == Key::tab) return Focus::tab;
  if (key == Key::backtab) return Focus::backtab;
  if (editing) return std::nullopt;
  switch (key) {
    case Key::enter:
      return Focus::activate;
    case Key::escape:
      return Focus::escape;
    case Key::left:
      return Focus::left;
    case Key::right:
      return Focus::right;
    case Key::up:
      return Focus::up;
    case Key::down:
      return Focus::down;
    default:
      return std::nullopt;
  }
}
// ---- end of keyboard focus

bool InputRouter::pressKey(Key key, bool shift) {
  if (auto notice = standingNotice()) {
    // The person answers the notice: it goes, and the key does nothing else.
    notice->dismissWithClickedButtonIndexAnimated(notice->cancelButtonIndex(), false);
    return true;
  }
  ui::TextInput* text_input = ui::TextInput::beingEdited();
  // ---- Keyboard focus over every control of the screen, not only the text inputs. Tab out of an input
  // keeps the person's typing run, as Enter's move does.
  if (auto focusKey = keyboardFocusKey(key, text_input != nullptr)) {
    const bool was = std::exchange(keyMovesEditing_, keyMovesEditing_ || text_input != nullptr);
    const bool pressed = ui::KeyboardFocus::shared().pressKey(*focusKey);
    keyMovesEditing_ = was;
    return pressed;
  }
  // ---- end of keyboard focus
  if (!text_input) return false;
  ui::View* input = &text_input->textInputView();
  auto keep = input->shared_from_this();
  returnedFrom_.reset();
  // A key the input method let through acts at the caret or moves it: whatever it had begun is over.
  resetComposition();
  using Motion = ui::TextEditor::Motion;
  switch (key) {
    case Key::backspace:
      return ui::Keyboard::pressKey("⌫");
    case Key::deleteForward:
      // Shift+Delete is the desktop's cut: the selection goes to the clipboard, as with Ctrl+X.
      if (shift) return cutRequested();
      return text_input->deleteForward();
    case Key::enter: {
      // The editing Enter moves on stays in the person's typing run.
      const bool was = std::exchange(keyMovesEditing_, true);
      bool pressed = true;
      if (text_input->isSingleLine()) {
        // The field's own return first (a form may act on it), then on as the phone's next key goes,
        // unless the form moved the editing itself: keys never go back into a field that Enter left.
        ui::Keyboard::pressKey("return");
        auto* now = ui::Responder::currentFirstResponderView();
        if (!now || now == input) moveEditing(*input, true);
      } else {
        pressed = ui::Keyboard::pressKey("return");
        if (!ui::Responder::currentFirstResponder()) returnedFrom_ = keep;
      }
      keyMovesEditing_ = was;
      return pressed;
    }
    case Key::tab:
    case Key::backtab:
      // Went to the keyboard focus above.
      return false;
    case Key::escape:
      passwordRun_ = false;
      // The phone has no escape key; a tap outside the field that ends editing is its nearest.
      if (auto window = input->window()) return window->endEditing(false);
      return false;
    case Key::left:
      return text_input->moveCaret(Motion::left, shift);
    case Key::right:
      return text_input->moveCaret(Motion::right, shift);
    case Key::up:
      return text_input->moveCaret(Motion::up, shift);
    case Key::down:
      return text_input->moveCaret(Motion::down, shift);
    case Key::home:
      return text_input->moveCaret(Motion::home, shift);
    case Key::end:
      return text_input->moveCaret(Motion::end, shift);
    case Key::textStart:
      return text_input->moveCaret(Motion::textStart, shift);
    case Key::textEnd:
      return text_input->moveCaret(Motion::textEnd, shift);
    case Key::selectAll:
      return text_input->selectAll();
    case Key::undo:
      return text_input->undo();
    case Key::redo:
      return text_input->redo();
    case Key::wordLeft:
      return text_input->moveCaret(Motion::wordLeft, shift);
    case Key::wordRight:
      return text_input->moveCaret(Motion::wordRight, shift);
    case Key::deleteWordBackward:
      return text_input->deleteWordBackward();
    case Key::deleteWordForward:
      return text_input->deleteWordForward();
  }
  return false;
}

void InputRouter::moveEditing(ui::View& input, bool forward) {
  auto keep = input.weak_from_this().lock();
  const auto inputs = ui::Window::textInputsInReadingOrder(input);
  auto at = std::find(inputs.begin(), inputs.end(), keep);
  std::shared_ptr<ui::View> next;
  if (at != inputs.end()) {
    if (forward && at + 1 != inputs.end()) next = *(at + 1);
    if (!forward && at != inputs.begin()) next = *(at - 1);
  }
  if (next && next->becomeFirstResponder()) return;
  if (!input.isFirstResponder()) return;
  if (auto window = input.window()) window->endEditing(false);
}

std::optional<std::string> InputRouter::copySelection() {
  ui::TextInput* input = ui::TextInput::beingEdited();
  // A password stays out of every clipboard, even shown by its eye.
  if (!input || refusalNotice() || input->isPasswordField()) return std::nullopt;
  return input->copyableText();
}

void InputRouter::offerSelection() {
  ui::TextInput* input = ui::TextInput::beingEdited();
  const ui::Range now = input ? input->selectedRange() : ui::Range{};
  if (input == offeredFrom_ && now == offered_) return;
  offeredFrom_ = input;
  offered_ = now;
  if (now.length == 0 || !primaryWriter_) return;
  if (auto text = copySelection()) primaryWriter_(*text);
}

bool InputRouter::middleClick(ui::Point point) {
  // Over anything but a text input the middle button does nothing: it presses no button.
  auto window = windowAt(point);
  auto view = window ? window->hitTest(inWindow(*window, point)) : nullptr;
  while (view && !ui::TextInput::of(view.get())) view = view->superview();
  if (!view) return false;
  press(point);
  release(point);
  return ui::TextInput::beingEdited() != nullptr;
}

std::optional<std::string> InputRouter::cutSelection() {
  auto copied = copySelection();
  if (!copied) return std::nullopt;
  ui::TextInput* input = ui::TextInput::beingEdited();
  auto keep = input->textInputView().shared_from_this();
  // What the input method was composing goes with the cut, not into the text after it.
  resetComposition();
  // Removed as Backspace removes a selection: the form's delegate may keep it, and then nothing is cut.
  if (!input->deleteBackward()) return std::nullopt;
  return copied;
}

}  // namespace host
