#include "platform/host/InputRouter.h"

#include <algorithm>
#include <cmath>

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

bool numberField(ui::KeyboardType type) {
  return type == ui::KeyboardType::numberPad || type == ui::KeyboardType::decimalPad ||
         type == ui::KeyboardType::phonePad;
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
}

void InputRouter::move(ui::Point point, double seconds) {
  if (!touch_) return;
  touch_->moveTo(ui::Point{point.x - touchOrigin_.x, point.y - touchOrigin_.y}, seconds);
}

void InputRouter::release(ui::Point point) {
  if (onKeyboard_) {
    onKeyboard_ = false;
    const auto keys = ui::Keyboard::keys();
    const std::string* key = ui::Keyboard::keyAt(keys, point);
    if (key && *key == keyboardKey_) ui::Keyboard::pressKey(*key);
    keyboardKey_.clear();
    return;
  }
  if (!touch_) return;
  auto touch = std::move(touch_);
  touch->moveTo(ui::Point{point.x - touchOrigin_.x, point.y - touchOrigin_.y}, 0.0);
  touch->end();
}

void InputRouter::cancel() {
  onKeyboard_ = false;
  keyboardKey_.clear();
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
  // A number field's pad has digits only, so a committed text is typed key by key and what the pad
  // lacks is dropped; other inputs take a commit whole, as the phone's input methods hand it over.
  if (auto* field = dynamic_cast<ui::TextField*>(input)) {
    if (numberField(field->keyboardType())) return field->insertText(text);
    return field->replaceCharactersInRange(ui::Range{ui::utf16Length(field->text()), 0}, text);
  }
  if (auto* textView = dynamic_cast<ui::TextView*>(input)) {
    if (numberField(textView->keyboardType())) return textView->insertText(text);
    return textView->replaceCharactersInRange(ui::Range{ui::utf16Length(textView->text()), 0}, text);
  }
  return false;
}

bool InputRouter::pressKey(Key key) {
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
