/*
 * Moves a keyboard focus through the controls that accessibility reports and acts on the focused
 * one. Each key press gathers the elements afresh, so the focus is kept only as a weak reference
 * to a view and looked up again each time. A text input being edited takes precedence over that
 * reference, which keeps the focus in step with the first responder. Tab follows reading order,
 * arrows go by geometry inside a group, and both end in moveTo(). The ring's frame is derived from
 * the same state and compared with the last one marked for repainting.
 */
#include "platform/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The text input being edited, or null.
View* editedInput() {
  auto* view = dynamic_cast<View*>(Responder::currentFirstResponder());
  return view && view->isTextInput() ? view : nullptr;
}

// Keeps the reading order of accessibilityElements(), which Tab follows directly.
std::vector<AccessibilityElement> focusables(const std::vector<std::shared_ptr<Window>>& windows) {
  auto all = accessibilityElements(windows);
  std::erase_if(all, [](const AccessibilityElement& e) { return !e.isFocusable(); });
  return all;
}

// The index of the focused view among the elements, or -1.
int indexOf(const std::vector<AccessibilityElement>& elements, const View* view) {
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].view.get() == view) return static_cast<int>(i);
  return -1;
}

bool isNext(KeyboardFocus::Key key) {
  return key == KeyboardFocus::Key::right || key == KeyboardFocus::Key::down;
}

// How far `to` lies from `from` the way the arrow points; nullopt when it does not lie that way. Across
// the arrow counts double, so the neighbour in the same row or column wins over a diagonal one.
std::optional<double> distanceThatWay(KeyboardFocus::Key key, const Rect& from, const Rect& to) {
  const double dx = to.midX() - from.midX();
  const double dy = to.midY() - from.midY();
  // Middles within a point of each other count as level, so tiny rounding differences do not make
  // a neighbour lie that way. For the right arrow, a control 100 right and 10 down scores 120 and
  // beats one 60 right and 40 down, which scores 140.
  constexpr double kSlack = 1;
  switch (key) {
    case KeyboardFocus::Key::left:
      if (dx < -kSlack) return -dx + 2 * std::abs(dy);
      break;
    case KeyboardFocus::Key::right:
      if (dx > kSlack) return dx + 2 * std::abs(dy);
      break;
    case KeyboardFocus::Key::up:
      if (dy < -kSlack) return -dy + 2 * std::abs(dx);
      break;
    case KeyboardFocus::Key::down:
      if (dy > kSlack) return dy + 2 * std::abs(dx);
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Scrolls the list one step the arrow's way, so the controls past its edge come on screen.
bool scrollOneStep(ScrollView& list, KeyboardFocus::Key key, double step) {
  const Point before = list.contentOffset();
  const EdgeInsets inset = list.contentInset();
  // The furthest offset, never before the start: content 1000 high with a bottom inset of 20 in a
  // view 600 high stops at 420, while content that fits stays at -inset.top.
  const double maxX = std::max(-inset.left, list.contentSize().width + inset.right - list.bounds().width());
  const double maxY = std::max(-inset.top, list.contentSize().height + inset.bottom - list.bounds().height());
  Point to = before;
  if (key == KeyboardFocus::Key::down) to.y = std::min(maxY, before.y + step);
  if (key == KeyboardFocus::Key::up) to.y = std::max(-inset.top, before.y - step);
  if (key == KeyboardFocus::Key::right) to.x = std::min(maxX, before.x + step);
  if (key == KeyboardFocus::Key::left) to.x = std::max(-inset.left, before.x - step);
  // Already at the edge; false tells arrow() that scrolling will bring nothing new.
  if (to.x == before.x && to.y == before.y) return false;
  list.setContentOffset(to);
  // Laid out at once because arrow() gathers the elements and their frames again right after.
  list.layoutIfNeeded();
  return true;
}

}  // namespace

KeyboardFocus& KeyboardFocus::shared() {
  static KeyboardFocus focus;
  return focus;
}

void KeyboardFocus::reset() {
  focused_.reset();
  ringShown_ = false;
  markedRing_.reset();
}

bool KeyboardFocus::pressKey(Key key) {
  return pressKey(key, accessibilityWindows());
}

bool KeyboardFocus::pressKey(Key key, const std::vector<std::shared_ptr<Window>>& windows) {
  switch (key) {
    case Key::tab:
    case Key::backtab: {
      const auto elements = focusables(windows);
      if (elements.empty()) return false;
      const int n = static_cast<int>(elements.size());
      const int at = indexOf(elements, focusedView().get());
      // With no focus, Tab starts at the first element and backtab at the last. Otherwise both
      // wrap round; going back adds n - 1 so the remainder is never negative: from 0 of 4, (0 + 3)
      // % 4 is 3.
      int next = 0;
      if (at < 0)
        next = key == Key::tab ? 0 : n - 1;
      else
        next = (at + (key == Key::tab ? 1 : n - 1)) % n;
      return moveTo(elements[static_cast<std::size_t>(next)]);
    }
    case Key::activate: {
      // While a field is edited this key, like the arrows below, is reported as not handled.
      if (editedInput()) return false;
      auto element = focusedElement(windows);
      if (!element) return false;
      ringShown_ = true;
      return accessibilityActivate(*element);
    }
    case Key::escape:
      return escape(windows);
    case Key::left:
    case Key::right:
    case Key::up:
    case Key::down:
      if (editedInput()) return false;
      return arrow(key, windows);
  }
  return false;
}

// The edited input comes first, so a field that began editing by other means than the keyboard is
// the focus too. Null once the remembered view is gone.
std::shared_ptr<View> KeyboardFocus::focusedView() const {
  if (auto* input = editedInput()) return input->shared_from_this();
  return focused_.lock();
}

// The view must still be among the focusable elements: one that is hidden, disabled or behind a
// modal view gives nullopt, though focusedView() may still return it.
std::optional<AccessibilityElement> KeyboardFocus::focusedElement(
    const std::vector<std::shared_ptr<Window>>& windows) const {
  auto view = focusedView();
  if (!view) return std::nullopt;
  for (auto& e : focusables(windows))
    if (e.view == view) return e;
  return std::nullopt;
}

// Refuses a view that is not focusable in these windows and then leaves the focus as it was.
bool KeyboardFocus::focus(const std::shared_ptr<View>& view,
                          const std::vector<std::shared_ptr<Window>>& windows) {
  for (auto& e : focusables(windows))
    if (e.view == view) return moveTo(e);
  return false;
}

// Returns true even if a text input declines to become first responder; the focus and its ring
// move to it all the same.
bool KeyboardFocus::moveTo(const AccessibilityElement& element) {
  auto view = element.view;
  focused_ = view;
  ringShown_ = true;
  if (view->isTextInput()) {
    // The same road as the phone keyboard's next key: the input's delegate may refuse the editing.
    if (!view->isFirstResponder()) view->becomeFirstResponder();
    return true;
  }
  // Without ending the edit, focusedView() would go on returning the field instead of the new
  // element.
  if (auto* input = editedInput()) {
    if (auto window = input->window()) window->endEditing(false);
  }
  return true;
}

// Tries the innermost thing first: the edit in progress, then the modal view, then the back
// button. The first one present decides the result, so a modal view that declines does not let the
// key reach a back button.
bool KeyboardFocus::escape(const std::vector<std::shared_ptr<Window>>& windows) {
  if (auto* input = editedInput()) {
    // The phone has no escape key; a tap outside the field that ends the editing is its nearest.
    auto window = input->window();
    return window && window->endEditing(false);
  }
  if (auto modal = accessibilityModalView(windows)) {
    auto keep = modal;
    return modal->accessibilityPerformEscape();
  }
  // The first enabled back button in reading order is used.
  for (auto& e : accessibilityElements(windows)) {
    if (e.has(AccessibilityTrait::backButton) && !e.has(AccessibilityTrait::notEnabled))
      return accessibilityActivate(e);
  }
  return false;
}

bool KeyboardFocus::arrow(Key key, const std::vector<std::shared_ptr<Window>>& windows) {
  auto current = focusedElement(windows);
  if (!current) return false;
  ringShown_ = true;
  auto view = current->view;
  // An adjustable control uses up the arrows itself, right and down raising its value, so they
  // never move the focus away from it.
  if (current->has(AccessibilityTrait::adjustable))
    return isNext(key) ? view->accessibilityIncrement() : view->accessibilityDecrement();
  // The nearest ancestor that groups its elements bounds the search; outside such a group arrows
  // do nothing.
  std::shared_ptr<View> group = view->superview();
  while (group && !group->groupsAccessibilityElements()) group = group->superview();
  if (!group) return false;
  // Twice at most: a list that scrolled one step brings the next control on screen.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto elements = focusables(windows);
    // Points into this attempt's elements, so it must not outlive the loop body.
    const AccessibilityElement* best = nullptr;
    double bestDistance = INFINITY;
    for (auto& e : elements) {
      if (e.view == view || !e.view->isDescendantOfView(group.get())) continue;
      auto d = distanceThatWay(key, current->frame, e.frame);
      // Strictly nearer, so of two equally distant controls the one earlier in reading order wins.
      if (d && *d < bestDistance) {
        bestDistance = *d;
        best = &e;
      }
    }
    if (best) return moveTo(*best);
    // Only a group that is itself a scroll view can bring more controls into view. The step is the
    // focused control's height, at least one point.
    auto* list = dynamic_cast<ScrollView*>(group.get());
    if (!list || !scrollOneStep(*list, key, std::max(1.0, current->frame.height()))) return false;
    // The focused control moved with the list; measure from where it is now.
    if (auto moved = focusedElement(windows)) current = moved;
  }
  return false;
}

// Damages both the old and the new ring area, so the old ring is erased as the new one is drawn. A
// control of 100x40 at (20, 50) marks 114x54 at (13, 43).
void KeyboardFocus::markRingDamage() {
  // The ring's halo reaches this far outside the control, with a point for its smoothed edge.
  constexpr double kReach = 7;
  std::optional<Rect> ring = ringFrame();
  if (ring)
    ring =
        Rect(ring->x() - kReach, ring->y() - kReach, ring->width() + 2 * kReach, ring->height() + 2 * kReach);
  // Nothing is damaged while the ring stays put; two absent rings also compare equal.
  if (ring == markedRing_) return;
  if (markedRing_) View::markScreenRectDamaged(*markedRing_);
  if (ring) View::markScreenRectDamaged(*ring);
  markedRing_ = ring;
}

// The visible part of the focused view in screen coordinates, or nullopt when no ring should show:
// none asked for, the view or an ancestor hidden or nearly transparent, or everything clipped
// away.
std::optional<Rect> KeyboardFocus::ringFrame() const {
  if (!ringShown_) return std::nullopt;
  auto view = focusedView();
  if (!view) return std::nullopt;
  auto window = view->window();
  if (!window || window->isHidden()) return std::nullopt;
  for (auto up = view; up; up = up->superview())
    if (up->isHidden() || up->alpha() < 0.01) return std::nullopt;
  Rect frame = view->convertRectToView(view->bounds(), nullptr);
  Rect visible = frame;
  // Starts at the superview: the view's own clipping does not cut its own bounds.
  for (auto up = view->superview(); up; up = up->superview())
    if (up->clipsToBounds()) visible = visible.intersection(up->convertRectToView(up->bounds(), nullptr));
  if (visible.isEmpty()) return std::nullopt;
  // The conversion to a null view gave window coordinates; the window's origin makes them screen
  // ones.
  return Rect(visible.origin + window->frame().origin, visible.size);
}

}  // namespace ui
