#include "platform/host/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDispatch.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

ui::Point inWindow(const ui::View& window, ui::Point point) {
  return ui::Point{point.x - window.frame().x(), point.y - window.frame().y()};
}

// How far the pointer may wander between press and release and still click, as far as a tap may.
constexpr double kClickMovement = 10;
// The most of a refused text the notice quotes, in UTF-16 units: an input method may commit a sentence.
constexpr std::size_t kQuotedLength = 12;

bool isNumberField(const ui::View& input) {
  ui::KeyboardType type = ui::KeyboardType::defaultType;
  if (auto* field = dynamic_cast<const ui::TextField*>(&input)) type = field->keyboardType();
  if (auto* textView = dynamic_cast<const ui::TextView*>(&input)) type = textView->keyboardType();
  return type == ui::KeyboardType::numberPad || type == ui::KeyboardType::decimalPad ||
         type == ui::KeyboardType::phonePad;
}

std::string textOf(const ui::View& input) {
  if (auto* field = dynamic_cast<const ui::TextField*>(&input)) return field->text();
  if (auto* textView = dynamic_cast<const ui::TextView*>(&input)) return textView->text();
  return {};
}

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

// What of `text` did not arrive, when an input went from `before` to `after`: the end that a bound cut
// off, or all of it.
std::string notArrived(const std::string& before, const std::string& after, const std::string& text) {
  if (after.size() < before.size() || after.compare(0, before.size(), before) != 0) return text;
  const std::size_t arrived = after.size() - before.size();
  if (arrived > text.size() || text.compare(0, arrived, after, before.size()) != 0) return text;
  return text.substr(arrived);
}

std::string inQuotes(const std::string& text) {
  if (ui::utf16Length(text) <= kQuotedLength) return "“" + text + "”";
  return "“" + ui::utf16Substring(text, ui::Range{0, kQuotedLength}) + "…”";
}

// How far a scroll view can move from `offset` along one axis, within its content and insets.
double clampedOffset(double wanted, double contentLength, double boundsLength, double insetBefore,
                     double insetAfter) {
  const double lowest = -insetBefore;
  const double highest = std::max(lowest, contentLength + insetAfter - boundsLength);
  return std::clamp(wanted, lowest, highest);
}

}  // namespace

InputRouter::InputRouter() = default;
InputRouter::~InputRouter() = default;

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
  auto* edited = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
  if (edited && edited->isTextInput() && isBeside(touch_->hitView(), edited->shared_from_this())) {
    editedAtPress_ = edited->weak_from_this();
  }
}

void InputRouter::move(ui::Point point, double seconds) {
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
  if (!touch_) return;
  move(point, 0.0);
  auto touch = std::move(touch_);
  touch->end();
  // After the click did its own work (a button may read the field, or move editing elsewhere itself).
  auto edited = std::exchange(editedAtPress_, {}).lock();
  if (edited && edited->isFirstResponder()) {
    if (auto window = edited->window()) window->endEditing(false);
  }
}

void InputRouter::cancel() {
  onKeyboard_ = false;
  keyboardKey_.clear();
  editedAtPress_.reset();
  if (auto touch = std::move(touch_)) touch->cancel();
}

bool InputRouter::isPressed() const {
  return touch_ != nullptr || onKeyboard_;
}

bool InputRouter::scroll(ui::Point point, double dx, double dy) {
  auto window = windowAt(point);
  if (!window) return false;
  auto hit = window->hitTest(inWindow(*window, point));
  for (auto view = hit; view; view = view->superview()) {
    auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view);
    if (!scrollView || !scrollView->isScrollEnabled()) continue;
    const ui::Point from = scrollView->contentOffset();
    const ui::Size content = scrollView->contentSize();
    const ui::Size bounds = scrollView->bounds().size;
    const ui::EdgeInsets inset = scrollView->contentInset();
    const ui::Point to{clampedOffset(from.x + dx, content.width, bounds.width, inset.left, inset.right),
                       clampedOffset(from.y + dy, content.height, bounds.height, inset.top, inset.bottom)};
    if (std::abs(to.x - from.x) < 0.5 && std::abs(to.y - from.y) < 0.5) continue;
    scrollView->setContentOffset(to);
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

bool InputRouter::commitText(const std::string& text) {
  auto* input = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
  if (!input || text.empty()) return false;
  auto keep = input->weak_from_this().lock();
  if (refusalNotice()) {
    refuseTyping(*input, text);
    return false;
  }
  // The desktop's keys are no phone pad: a number field takes what was typed as a paste takes it, so
  // nothing typed is dropped on the way and the screen's own check sees the text as typed.
  const std::string before = textOf(*input);
  bool changed = false;
  if (auto* field = dynamic_cast<ui::TextField*>(input)) {
    changed = field->replaceCharactersInRange(ui::Range{ui::utf16Length(before), 0}, text);
  } else if (auto* textView = dynamic_cast<ui::TextView*>(input)) {
    changed = textView->replaceCharactersInRange(ui::Range{ui::utf16Length(before), 0}, text);
  } else {
    return false;
  }
  if (isNumberField(*input)) {
    if (const std::string after = textOf(*input); after != before + text)
      refuseTyping(*input, notArrived(before, after, text));
  }
  return changed;
}

std::shared_ptr<ui::AlertView> InputRouter::refusalNotice() const {
  if (!refusal_) return nullptr;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (alert == refusal_) return refusal_;
  }
  return nullptr;
}

void InputRouter::refuseTyping(const ui::View& input, const std::string& refused) {
  if (!refusalNotice()) {
    firstRefused_ = refused;
    notTyped_.clear();
    refusal_ = ui::AlertView::create("没有输入", "", {}, std::string("好"));
  }
  // The notice quotes only the start, so the rest need not be kept.
  if (ui::utf16Length(notTyped_) <= kQuotedLength) notTyped_ += refused;
  auto* field = dynamic_cast<const ui::TextField*>(&input);
  if (field && field->isSecureTextEntry()) {
    refusal_->setMessage("这一栏不收刚才输入的字符，它们没有输入。");
  } else if (notTyped_ == firstRefused_) {
    refusal_->setMessage("这一栏不收" + inQuotes(firstRefused_) + "，它没有输入。");
  } else {
    refusal_->setMessage("这一栏不收" + inQuotes(firstRefused_) + "，" + inQuotes(notTyped_) +
                         "都没有输入。");
  }
  refusal_->show();
}

bool InputRouter::pressKey(Key key) {
  if (auto notice = refusalNotice()) {
    // The person answers the notice: it goes, and the key does nothing else.
    notice->dismissWithClickedButtonIndexAnimated(notice->cancelButtonIndex(), false);
    return true;
  }
  auto* input = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
  if (!input) return false;
  switch (key) {
    case Key::backspace:
      return ui::Keyboard::pressKey("⌫");
    case Key::enter:
      return ui::Keyboard::pressKey("return");
    case Key::escape:
      // The phone has no escape key; a tap outside the field that ends editing is its nearest.
      if (auto window = input->window()) return window->endEditing(false);
      return false;
    case Key::left:
    case Key::right:
      // The platform's inputs type at the end of their text and have no caret to move.
      return false;
  }
  return false;
}

}  // namespace host
