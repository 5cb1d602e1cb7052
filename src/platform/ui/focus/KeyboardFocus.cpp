#include "platform/ui/focus/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/WebView.h"

namespace ui {

namespace {

// The text input being edited, or null.
View* editedInput() {
  auto* view = Responder::currentFirstResponderView();
  return view && view->isTextInput() ? view : nullptr;
}

WebEngine* livePageEngine(const View& view) {
  auto* web = dynamic_cast<const WebView*>(&view);
  auto* engine = web ? web->engine() : nullptr;
  return engine && engine->takesKeys() ? engine : nullptr;
}

void gatherPages(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
  if (view->isHidden() || view->alpha() < 0.01) return;
  if (livePageEngine(*view)) {
    out.push_back(view);
    return;
  }
  for (auto& child : view->subviews()) gatherPages(child, out);
}

std::vector<AccessibilityElement> focusables(const std::vector<std::shared_ptr<Window>>& windows) {
  auto all = accessibilityElements(windows);
  std::erase_if(all, [](const AccessibilityElement& e) { return !e.isFocusable(); });
  // Live pages are reached where they lie: before the first control that starts below their top. The
  // reader has no element for them (the page's own tree is the engine's), so they are added here.
  const auto modal = accessibilityModalView(windows);
  std::vector<std::shared_ptr<View>> pages;
  for (auto& w : windows) gatherPages(modal ? modal : w, pages);
  for (auto& page : pages) {
    const Rect frame = page->convertRectToView(page->bounds(), nullptr);
    const Point origin = page->window() ? page->window()->frame().origin : Point{0, 0};
    AccessibilityElement e;
    e.view = page;
    e.frame = Rect(frame.origin + origin, frame.size);
    auto at = std::find_if(all.begin(), all.end(), [&](const AccessibilityElement& other) {
      return other.frame.minY() >= e.frame.minY();
    });
    all.insert(at, std::move(e));
    if (modal) break;
  }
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
  const double maxX = std::max(-inset.left, list.contentSize().width + inset.right - list.bounds().width());
  const double maxY = std::max(-inset.top, list.contentSize().height + inset.bottom - list.bounds().height());
  Point to = before;
  if (key == KeyboardFocus::Key::down) to.y = std::min(maxY, before.y + step);
  if (key == KeyboardFocus::Key::up) to.y = std::max(-inset.top, before.y - step);
  if (key == KeyboardFocus::Key::right) to.x = std::min(maxX, before.x + step);
  if (key == KeyboardFocus::Key::left) to.x = std::max(-inset.left, before.x - step);
  if (to.x == before.x && to.y == before.y) return false;
  list.setContentOffset(to);
  list.layoutIfNeeded();
  return true;
}

bool isShown(const View& view) {
  return !view.isHidden() && view.alpha() >= 0.01;
}

// How far bars laid over the list's top and bottom edges reach into it (a segment bar, the navigation
// bar, the tab bar): views in front of the list's branch, at any level, across its whole width, from
// one of its edges. One that covers the whole list is an overlay (a notice), not a bar.
EdgeInsets barsOver(const ScrollView& list) {
  const Rect area = list.convertRectToView(list.bounds(), nullptr);
  EdgeInsets bars;
  for (std::shared_ptr<const View> branch = list.shared_from_this(), parent; (parent = branch->superview());
       branch = parent) {
    const auto& siblings = parent->subviews();
    auto it = std::find(siblings.begin(), siblings.end(), branch);
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it) {
      const View& front = **it;
      if (!isShown(front)) continue;
      const Rect r = front.convertRectToView(front.bounds(), nullptr).intersection(area);
      if (r.isEmpty() || r.minX() > area.minX() + 1 || r.maxX() < area.maxX() - 1) continue;
      const bool fromTop = r.minY() <= area.minY() + 1;
      const bool fromBottom = r.maxY() >= area.maxY() - 1;
      if (fromTop == fromBottom) continue;
      if (fromTop) bars.top = std::max(bars.top, r.maxY() - area.minY());
      if (fromBottom) bars.bottom = std::max(bars.bottom, area.maxY() - r.minY());
    }
  }
  return bars;
}

// Scrolls every list the view lies in, innermost first, so the whole view shows clear of the list's
// insets and the bars over its edges; a view taller than that shows its top.
void scrollIntoView(View& view) {
  for (auto up = view.superview(); up; up = up->superview()) {
    auto* list = up->contentScroller();
    if (!list || !list->isScrollEnabled()) continue;
    const Rect r = view.convertRectToView(view.bounds(), list);
    const EdgeInsets inset = list->contentInset();
    const EdgeInsets bars = barsOver(*list);
    const double top = std::max(inset.top, bars.top);
    const double bottom = std::max(inset.bottom, bars.bottom);
    const Point before = list->contentOffset();
    const double height = list->bounds().height();
    double y = before.y;
    if (r.maxY() > y + height - bottom) y = r.maxY() - height + bottom;
    if (r.minY() < y + top) y = r.minY() - top;
    const double maxY = std::max(-inset.top, list->contentSize().height + inset.bottom - height);
    y = std::clamp(y, -inset.top, maxY);
    if (y == before.y) continue;
    list->setContentOffset(Point{before.x, y});
    list->layoutIfNeeded();
  }
}

void gatherLists(const std::shared_ptr<View>& view, std::vector<ScrollView*>& out) {
  if (!isShown(*view)) return;
  if (auto* list = view->contentScroller(); list && list->isScrollEnabled()) out.push_back(list);
  for (auto& child : view->subviews()) gatherLists(child, out);
}

// Scrolls every list of what holds the keys back to its top; whether any moved.
bool scrollToTops(const std::vector<std::shared_ptr<Window>>& windows) {
  std::vector<ScrollView*> lists;
  const auto modal = accessibilityModalView(windows);
  for (auto& w : windows) {
    if (modal && modal->window() != w) continue;
    gatherLists(modal ? modal : w, lists);
  }
  bool moved = false;
  for (auto* list : lists) {
    const Point before = list->contentOffset();
    const double top = -list->contentInset().top;
    if (before.y <= top) continue;
    list->setContentOffset(Point{before.x, top});
    list->layoutIfNeeded();
    moved = true;
  }
  return moved;
}

// Whether the view is still in a visible window, nothing above it hidden.
bool isOnScreen(const View& view) {
  auto window = view.window();
  if (!window || window->isHidden()) return false;
  for (const View* up = &view; up; up = up->superview().get())
    if (!isShown(*up)) return false;
  return true;
}

}  // namespace

KeyboardFocus& KeyboardFocus::shared() {
  static KeyboardFocus focus;
  return focus;
}

void KeyboardFocus::reset() {
  focused_.reset();
  pageKey_.reset();
  behindPopUp_.reset();
  ringShown_ = false;
  markedRing_.reset();
}

void KeyboardFocus::letGo(const View& view) {
  if (focused_.lock().get() != &view) return;
  focused_.reset();
  pageKey_.reset();
  // The ring's place is painted over now, and a ring drawn there again by the next key is news.
  if (markedRing_) View::markScreenRectDamaged(*markedRing_);
  markedRing_.reset();
}

bool KeyboardFocus::pressKey(Key key) {
  return pressKey(key, accessibilityWindows());
}

bool KeyboardFocus::pressKey(Key key, const std::vector<std::shared_ptr<Window>>& windows) {
  switch (key) {
    case Key::tab:
    case Key::backtab: {
      auto elements = focusables(windows);
      if (elements.empty()) return false;
      int n = static_cast<int>(elements.size());
      const int at = indexOf(elements, focusedView().get());
      const bool wraps = at >= 0 && (key == Key::tab ? at == n - 1 : at == 0);
      if (wraps && scrollToTops(windows)) {
        // Round the end the screen starts over as it opened: what its lists scrolled past is first again.
        elements = focusables(windows);
        n = static_cast<int>(elements.size());
      }
      int next = 0;
      if (at < 0 || wraps)
        next = key == Key::tab ? 0 : n - 1;
      else
        next = (at + (key == Key::tab ? 1 : n - 1)) % n;
      return moveTo(elements[static_cast<std::size_t>(next)], key == Key::tab);
    }
    case Key::activate: {
      if (editedInput()) return false;
      auto element = focusedElement(windows);
      // A page takes its own Enter; one that did not take the keys is no button to tap.
      if (!element || livePageEngine(*element->view)) return false;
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

std::shared_ptr<View> KeyboardFocus::focusedView() const {
  if (auto* input = editedInput()) return input->shared_from_this();
  auto view = focused_.lock();
  if (view && isOnScreen(*view)) return view;
  if (auto behind = behindPopUp_.lock(); behind && isOnScreen(*behind)) return behind;
  return view;
}

bool KeyboardFocus::isWithin(const View& view) const {
  if (!ringShown_) return false;
  const auto focused = focusedView();
  return focused && (focused.get() == &view || focused->isDescendantOfView(&view));
}

std::optional<AccessibilityElement> KeyboardFocus::focusedElement(
    const std::vector<std::shared_ptr<Window>>& windows) const {
  auto view = focusedView();
  if (!view) return std::nullopt;
  for (auto& e : focusables(windows))
    if (e.view == view) return e;
  return std::nullopt;
}

bool KeyboardFocus::focus(const std::shared_ptr<View>& view,
                          const std::vector<std::shared_ptr<Window>>& windows) {
  for (auto& e : focusables(windows))
    if (e.view == view) return moveTo(e);
  return false;
}

bool KeyboardFocus::moveTo(const AccessibilityElement& element, bool forward) {
  auto view = element.view;
  auto before = focusedView();
  // The control the keyboard left for a pop-up (also where a pop-up opened that began an editing).
  if (auto last = focused_.lock(); last && last != view && isCovered(*last)) behindPopUp_ = last;
  focused_ = view;
  ringShown_ = true;
  pageKey_.reset();
  if (before && before != view)
    if (auto* page = livePageEngine(*before)) page->unfocusPage();
  scrollIntoView(*view);
  if (auto* page = livePageEngine(*view)) {
    if (auto* input = editedInput()) {
      if (auto window = input->window()) window->endEditing(false);
    }
    page->focusPage(forward);
    return true;
  }
  if (view->isTextInput()) {
    // The same road as the phone keyboard's next key: the input's delegate may refuse the editing.
    if (!view->isFirstResponder()) view->becomeFirstResponder();
    return true;
  }
  if (auto* input = editedInput()) {
    if (auto window = input->window()) window->endEditing(false);
  }
  return true;
}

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
  if (current->has(AccessibilityTrait::adjustable))
    return isNext(key) ? view->accessibilityIncrement() : view->accessibilityDecrement();
  std::shared_ptr<View> group = view->superview();
  while (group && !group->groupsAccessibilityElements()) group = group->superview();
  if (!group) return false;
  // Twice at most: a list that scrolled one step brings the next control on screen.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto elements = focusables(windows);
    const AccessibilityElement* best = nullptr;
    double bestDistance = INFINITY;
    for (auto& e : elements) {
      if (e.view == view || !e.view->isDescendantOfView(group.get())) continue;
      auto d = distanceThatWay(key, current->frame, e.frame);
      if (d && *d < bestDistance) {
        bestDistance = *d;
        best = &e;
      }
    }
    if (best) return moveTo(*best);
    auto* list = group->contentScroller();
    if (!list || !scrollOneStep(*list, key, std::max(1.0, current->frame.height()))) return false;
    // The focused control moved with the list; measure from where it is now.
    if (auto moved = focusedElement(windows)) current = moved;
  }
  return false;
}

std::optional<Rect> KeyboardFocus::ringExtent() const {
  // The ring's halo reaches this far outside the control, with a point for its smoothed edge.
  constexpr double kReach = 7;
  std::optional<Rect> ring = ringFrame();
  if (!ring) return std::nullopt;
  return Rect(ring->x() - kReach, ring->y() - kReach, ring->width() + 2 * kReach,
              ring->height() + 2 * kReach);
}

void KeyboardFocus::markRingDamage() {
  const std::optional<Rect> ring = ringExtent();
  if (ring == markedRing_) return;
  if (markedRing_) View::markScreenRectDamaged(*markedRing_);
  if (ring) View::markScreenRectDamaged(*ring);
  markedRing_ = ring;
}

bool KeyboardFocus::isPageFocused() const {
  auto view = focusedView();
  return view && !editedInput() && livePageEngine(*view) && isOnScreen(*view) && !isCovered(*view);
}

void KeyboardFocus::pageTookFocus(View& page) {
  if (focused_.lock().get() == &page) return;
  if (auto* input = editedInput()) {
    if (auto window = input->window()) window->endEditing(false);
  }
  focused_ = page.weak_from_this();
  pageKey_.reset();
}

void KeyboardFocus::pageLetFocusGo(View& page) {
  // A pop-up over the page took the keys; the page has them again once it goes.
  if (focusedView().get() != &page || isCovered(page)) return;
  const auto key = pageKey_;
  pageKey_.reset();
  if (key == Key::tab || key == Key::backtab) {
    const auto elements = focusables(accessibilityWindows());
    const int n = static_cast<int>(elements.size());
    const int at = indexOf(elements, &page);
    if (at >= 0 && n > 1) {
      moveTo(elements[static_cast<std::size_t>((at + (*key == Key::tab ? 1 : n - 1)) % n)], *key == Key::tab);
      return;
    }
  }
  focused_.reset();
}

bool KeyboardFocus::isCovered(const View& view) {
  std::vector<std::shared_ptr<Window>> shown;
  for (auto& w : Application::shared().windows())
    if (w && !w->isHidden()) shown.push_back(w);
  auto modal = accessibilityModalView(shown);
  return modal && modal.get() != &view && !view.isDescendantOfView(modal.get());
}

std::optional<Rect> KeyboardFocus::ringFrame() const {
  if (!ringShown_) return std::nullopt;
  auto view = focusedView();
  // A page focused draws the engine's own ring round its own control.
  if (!view || isCovered(*view) || livePageEngine(*view)) return std::nullopt;
  auto window = view->window();
  if (!window || window->isHidden()) return std::nullopt;
  for (auto up = view; up; up = up->superview())
    if (up->isHidden() || up->alpha() < 0.01) return std::nullopt;
  Rect frame = view->convertRectToView(view->bounds(), nullptr);
  Rect visible = frame;
  for (auto up = view->superview(); up; up = up->superview())
    if (up->clipsToBounds()) visible = visible.intersection(up->convertRectToView(up->bounds(), nullptr));
  if (visible.isEmpty()) return std::nullopt;
  return Rect(visible.origin + window->frame().origin, visible.size);
}

}  // namespace ui
