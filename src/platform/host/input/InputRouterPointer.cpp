// The router's pointer: one finger pressed, moved and lifted, clicks that end the editing beside an
// input, the on-screen keyboard's keys, the wheel, the pinch, and the middle button.
#include "platform/host/input/InputRouter.h"

#include <cmath>
#include <utility>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/text/TextInput.h"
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

}  // namespace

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

}  // namespace host
