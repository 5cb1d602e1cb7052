/*
 * Turns a text or a view into a checked touch. The visible views are walked front to back,
 * filtered by what they show, exchanged for the control they stand for, and tested for whatever
 * would keep a finger from reaching them; only then is a tap sent. Each query gathers and lays out
 * the windows again, so answers follow the present screen instead of a cached one. Refusals come
 * back as a TapResult with a reason, which the recording forms also pass to DriverFailure.
 */
#include "platform/testing/Driver.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "platform/testing/DriverInternal.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Label.h"

namespace testing {

namespace {

// Shared by visibilityOf and the walk in visibleViews, so that both agree on what can be seen.
// Each view's own alpha is compared, not the product along the chain: two nested views of alpha
// 0.05 still count as visible although together they let through 0.0025.
constexpr double kInvisibleAlpha = 0.01;

// typeid on a reference to a polymorphic view gives its dynamic class. The demangler allocates its
// answer with malloc, so it is copied into the string before being freed; when demangling fails,
// the mangled name is used.
std::string typeName(const ui::View& view) {
  const char* mangled = typeid(view).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

bool matches(const ui::View& view, const std::string& wanted) {
  // Without this, an empty text would equal the empty identifier of every view that has none.
  if (wanted.empty()) return false;
  if (view.accessibilityIdentifier() == wanted || view.accessibilityLabel() == wanted) return true;
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    // A button that shows only a picture and has no label of its own is read out by the picture's
    // name, as on the phone.
    if (button->accessibilityLabel().empty() && button->currentTitle().empty() && button->currentImage() &&
        button->currentImage()->name() == wanted) {
      return true;
    }
  }
  if (auto* input = ui::TextInput::of(&view)) {
    // A secure field matches what was typed as well as its dots.
    if (input->text() == wanted) return true;
  }
  // Texts are compared whole and case-sensitively: "Save" does not match a label showing "Save
  // all".
  for (const auto& t : view.shownTexts())
    if (t == wanted) return true;
  return false;
}

}  // namespace

namespace driver_internal {

// Builds the name used in refusal messages: the class, the first shown text in quotes, the
// identifier after a #, then the frame. Text and identifier are left out when empty, so a plain
// view is just its class and frame.
std::string describe(const ui::View& view) {
  std::ostringstream os;
  os << typeName(view);
  auto texts = view.shownTexts();
  if (!texts.empty()) os << " \"" << texts.front() << "\"";
  if (!view.accessibilityIdentifier().empty()) os << " #" << view.accessibilityIdentifier();
  os << " " << view.frame();
  return os.str();
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace driver_internal

using driver_internal::describe;
using driver_internal::quoted;

namespace {

// Modal overlays cover with plain dimming views, in their own window; a refused tap names the overlay.
std::string whileAlertShows() {
  auto alert = ui::AlertView::currentAlert();
  return alert ? " while the alert " + quoted(alert->title()) + " is on screen" : std::string();
}

// Whether `back` is painted behind `front`: under their nearest common ancestor, the branch holding
// `back` comes earlier among the subviews. A touch aimed at a passive view over it falls through to it,
// as a tap on a card's caption lands on the card.
bool isPaintedBehind(const ui::View& back, const ui::View& front) {
  // Climbing from the front view and searching the whole chain of the back view at each step makes
  // the first shared parent the nearest one. Views in different windows share none and end in
  // false.
  for (const ui::View* frontBranch = &front; frontBranch->superview();
       frontBranch = frontBranch->superview().get()) {
    const ui::View* parent = frontBranch->superview().get();
    for (const ui::View* backBranch = &back; backBranch->superview();
         backBranch = backBranch->superview().get()) {
      if (backBranch->superview().get() != parent) continue;
      // Subviews are stored back to front, so whichever branch turns up first is painted behind.
      // With subviews [card, caption], card is met first and the answer for back = card is true.
      for (const auto& child : parent->subviews()) {
        if (child.get() == backBranch) return true;
        if (child.get() == frontBranch) return false;
      }
      return false;
    }
  }
  return false;
}

// A label inside a control (a button's title, a tab's title) stands for the control. A list or any
// other view that takes touches of its own ends the search: a row's label in a list on a layer that is
// a control (a drop-down's list) is aimed at where it is drawn, not at the middle of the layer.
std::shared_ptr<ui::View> promoted(const std::shared_ptr<ui::View>& view) {
  // Only labels and image views are exchanged for a control; any other view is its own target.
  if (!dynamic_cast<const ui::Label*>(view.get()) && !dynamic_cast<const ui::ImageView*>(view.get()))
    return view;
  for (auto up = view->superview(); up; up = up->superview()) {
    // The control test comes before the one for touches, because a control that takes touches
    // itself must be returned, not end the search.
    if (dynamic_cast<const ui::Control*>(up.get())) return up;
    if (up->isWindow() || up->takesTouchesItself()) break;
  }
  return view;
}

// Either a failure with the words that complete "<view> ...", or the visible rect and its window.
// The rect stays empty on failure, so callers look at failure first.
struct Visibility {
  TapFailure failure = TapFailure::none;
  std::string detail;
  ui::Rect rect;  // visible part, window coordinates
  std::shared_ptr<ui::Window> window;
};

}  // namespace

std::ostream& operator<<(std::ostream& os, TapFailure failure) {
  switch (failure) {
    case TapFailure::none:
      return os << "none";
    case TapFailure::notFound:
      return os << "notFound";
    case TapFailure::notInWindow:
      return os << "notInWindow";
    case TapFailure::hidden:
      return os << "hidden";
    case TapFailure::transparent:
      return os << "transparent";
    case TapFailure::offScreen:
      return os << "offScreen";
    case TapFailure::disabled:
      return os << "disabled";
    case TapFailure::noInteraction:
      return os << "noInteraction";
    case TapFailure::ignoringTouches:
      return os << "ignoringTouches";
    case TapFailure::coveredByKeyboard:
      return os << "coveredByKeyboard";
    case TapFailure::covered:
      return os << "covered";
    case TapFailure::refused:
      return os << "refused";
  }
  return os << "unknown";
}

Driver::Driver() = default;

Driver::Driver(std::vector<std::shared_ptr<ui::Window>> windows) {
  // An engaged but empty list means no windows at all, while a list that was never set means every
  // window of the application. The windows are held weakly, so the driver does not keep them alive
  // and shownWindows drops those that are gone.
  windows_.emplace();
  for (auto& w : windows) windows_->push_back(w);
}

std::vector<std::shared_ptr<ui::Window>> Driver::windows() const {
  std::vector<std::shared_ptr<ui::Window>> out = shownWindows();
  // What the driver reads is what would be on screen, and the platform lays out before it shows a frame.
  for (auto& w : out) w->layoutIfNeeded();
  return out;
}

std::vector<std::shared_ptr<ui::Window>> Driver::shownWindows() const {
  std::vector<std::shared_ptr<ui::Window>> all = ui::Application::shared().windows();
  std::vector<std::shared_ptr<ui::Window>> out;
  if (!windows_) {
    for (auto& w : all)
      if (w && !w->isHidden()) out.push_back(w);
    return out;
  }
  // Given windows keep the application's back-to-front order where it knows them.
  std::vector<std::shared_ptr<ui::Window>> given;
  for (auto& weak : *windows_)
    if (auto w = weak.lock()) given.push_back(w);
  for (auto& w : all)
    if (std::find(given.begin(), given.end(), w) != given.end() && !w->isHidden()) out.push_back(w);
  // Given windows the application does not list are appended, which puts them in front of the
  // listed ones. If the application lists [A, B] and the driver was given C, B and A, the result
  // is A, B, C.
  for (auto& w : given)
    if (std::find(out.begin(), out.end(), w) == out.end() && !w->isHidden()) out.push_back(w);
  return out;
}

namespace {

// Tests run from the window inwards to geometry, and the first failure is reported. The windows
// passed in must be those the driver uses: a view in any other window counts as notInWindow even
// if that window is showing.
Visibility visibilityOf(const ui::View& view, const std::vector<std::shared_ptr<ui::Window>>& windows) {
  Visibility v;
  // A window is its own window here; the casts recover an owning pointer to it from the const
  // reference.
  std::shared_ptr<ui::Window> window =
      view.isWindow()
          ? std::static_pointer_cast<ui::Window>(std::const_pointer_cast<ui::View>(view.shared_from_this()))
          : view.window();
  if (!window || std::find(windows.begin(), windows.end(), window) == windows.end()) {
    v.failure = TapFailure::notInWindow;
    v.detail = "is not in a visible window";
    return v;
  }
  v.window = window;
  // The view itself is tested first, then each superview outwards, so the detail names the nearest
  // one responsible.
  for (const ui::View* u = &view; u; u = u->superview().get()) {
    if (u->isHidden()) {
      v.failure = TapFailure::hidden;
      v.detail = u == &view ? "is hidden" : "is inside a hidden " + describe(*u);
      return v;
    }
    if (u->alpha() < kInvisibleAlpha) {
      v.failure = TapFailure::transparent;
      v.detail = u == &view ? "has alpha 0" : "is inside " + describe(*u) + " of alpha 0";
      return v;
    }
  }
  ui::Rect rect = view.convertRectToView(view.bounds(), nullptr);
  // Superviews that do not clip are passed over, since content may be drawn outside them. A row at
  // y 500 to 560 in a clipping list that ends at 520 keeps 500 to 520; whatever remains is cut to
  // the window last.
  for (auto up = view.superview(); up; up = up->superview()) {
    if (up->clipsToBounds()) rect = rect.intersection(up->convertRectToView(up->bounds(), nullptr));
  }
  rect = rect.intersection(window->bounds());
  if (rect.isEmpty()) {
    v.failure = TapFailure::offScreen;
    std::ostringstream os;
    os << "lies outside the window and its clipping superviews (at "
       << view.convertRectToView(view.bounds(), nullptr) << " in the window)";
    v.detail = os.str();
    return v;
  }
  v.rect = rect;
  return v;
}

}  // namespace

bool Driver::isVisible(const ui::View& view) const {
  return visibilityOf(view, windows()).failure == TapFailure::none;
}

std::vector<std::shared_ptr<ui::View>> Driver::visibleViews() const {
  std::vector<std::shared_ptr<ui::View>> out;
  auto ws = windows();
  // Front to back: later windows, later subviews and subviews before their superview.
  struct Walker {
    std::vector<std::shared_ptr<ui::View>>& out;
    // origin is the view's top left corner in window coordinates and clip the area its clipping
    // superviews leave. Hidden or transparent views return at once and take their whole subtree
    // with them.
    void walk(const std::shared_ptr<ui::View>& view, ui::Point origin, const ui::Rect& clip) {
      if (view->isHidden() || view->alpha() < kInvisibleAlpha) return;
      ui::Rect frame(origin, view->bounds().size);
      ui::Rect visible = frame.intersection(clip);
      ui::Rect childClip = view->clipsToBounds() ? visible : clip;
      // A view without clipping is descended into even when it lies outside the clip itself,
      // because its subviews may reach back inside.
      if (!(view->clipsToBounds() && visible.isEmpty())) {
        // The bounds origin is the scroll offset. For a list at y 64 scrolled by 100, content
        // starts at y -36, so a row whose frame is at y 120 lands at 84.
        ui::Point contentOrigin = origin - view->bounds().origin;
        const auto& subs = view->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
          walk(*it, contentOrigin + (*it)->frame().origin, childClip);
      }
      // Pushed after its subviews, which gives the front-to-back order that find and first depend
      // on.
      if (!visible.isEmpty()) out.push_back(view);
    }
  } walker{out};
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) walker.walk(*it, {0, 0}, (*it)->bounds());
  return out;
}

// Matches keep the front-to-back order of visibleViews. A button and its title label usually both
// match; the label is met first and exchanged for the button, and the set then drops the second
// mention.
std::vector<std::shared_ptr<ui::View>> Driver::candidates(const std::string& wanted) const {
  std::vector<std::shared_ptr<ui::View>> out;
  std::set<const ui::View*> seen;
  for (auto& view : visibleViews()) {
    if (!matches(*view, wanted)) continue;
    auto chosen = promoted(view);
    if (seen.insert(chosen.get()).second) out.push_back(chosen);
  }
  return out;
}

std::shared_ptr<ui::View> Driver::find(const std::string& wanted) const {
  auto all = candidates(wanted);
  return all.empty() ? nullptr : all.front();
}

std::vector<std::shared_ptr<ui::View>> Driver::findAll(const std::string& wanted) const {
  return candidates(wanted);
}

std::vector<std::string> Driver::visibleTexts() const {
  struct Item {
    ui::Rect rect;
    std::string text;
  };
  std::vector<Item> items;
  std::set<std::pair<const ui::View*, std::string>> seen;
  // Taken once for the whole loop, so each visibilityOf call need not gather and lay out the
  // windows again.
  auto ws = windows();
  for (auto& view : visibleViews()) {
    // A button's title is its title label's text; list it once.
    if (view->showsTextsThroughSubviews()) continue;
    auto texts = view->shownTexts();
    if (texts.empty()) continue;
    Visibility v = visibilityOf(*view, ws);
    // Sorting goes by the visible part. If visibilityOf does not agree with the walk that the view
    // can be seen, its full rect is used so the text is still listed.
    ui::Rect rect = v.failure == TapFailure::none ? v.rect : view->convertRectToView(view->bounds(), nullptr);
    for (auto& t : texts) items.push_back({rect, t});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // Rounding lets texts on one line differ by a fraction: tops of 99.8 and 100.2 both become 100
    // and are ordered by x. The stable sort keeps the walk's order for texts at the same place,
    // such as several texts of one view.
    double ay = std::round(a.rect.y()), by = std::round(b.rect.y());
    if (ay != by) return ay < by;
    return a.rect.x() < b.rect.x();
  });
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i.text);
  return out;
}

TapResult Driver::notFound(const std::string& wanted) const {
  TapResult r;
  r.failure = TapFailure::notFound;
  std::ostringstream os;
  os << "no visible view shows " << quoted(wanted) << "; visible texts:";
  auto texts = visibleTexts();
  // At most 40 texts are listed, to keep the message readable on a full screen.
  for (std::size_t i = 0; i < texts.size() && i < 40; ++i) os << (i ? ", " : " ") << quoted(texts[i]);
  if (texts.empty()) os << " none";
  r.reason = os.str();
  return r;
}

TapResult Driver::checkTappable(const std::shared_ptr<ui::View>& view) const {
  return checkTappable(view, {});
}

// Runs through the obstacles in order and returns at the first one with tapped still false. In the
// final result tapped means that a touch at r.point would reach the view; nothing is sent here,
// which tapImpl and doubleTap do afterwards. wanted only refines the aim and may be empty.
TapResult Driver::checkTappable(const std::shared_ptr<ui::View>& view, const std::string& wanted) const {
  TapResult r;
  r.target = view;
  if (!view) {
    r.failure = TapFailure::notFound;
    r.reason = "no view to tap";
    return r;
  }
  const std::string name = describe(*view);
  auto ws = windows();
  Visibility vis = visibilityOf(*view, ws);
  if (vis.failure != TapFailure::none) {
    r.failure = vis.failure;
    r.reason = name + " " + vis.detail;
    return r;
  }
  if (ui::Application::shared().isIgnoringInteractionEvents()) {
    r.failure = TapFailure::ignoringTouches;
    r.reason = "the application ignores touches (beginIgnoringInteractionEvents)";
    return r;
  }
  if (auto* control = dynamic_cast<const ui::Control*>(view.get()); control && !control->isEnabled()) {
    r.failure = TapFailure::disabled;
    r.reason = name + " is disabled";
    return r;
  }
  const bool active = view->takesTouchesItself();
  // A passive view, such as a label, is not held to its own interaction flag, as the touch is
  // meant for something around or behind it. The check then starts at its superview.
  for (const ui::View* u = active ? view.get() : view->superview().get(); u; u = u->superview().get()) {
    if (!u->isUserInteractionEnabled()) {
      r.failure = TapFailure::noInteraction;
      r.reason = name + (u == view.get() ? " takes no touches"
                                         : " is inside " + describe(*u) + ", which takes no touches");
      return r;
    }
  }

  // The centre of what can be seen, not of the frame: a button from y 540 to 600 in a window 568
  // high is aimed at y 554.
  r.point = vis.rect.center();
  // A segment is aimed at by its title.
  if (auto part = wanted.empty() ? std::nullopt : view->rectShowingText(wanted)) {
    // The part is cut to the visible rect as well; when nothing of it remains, the aim stays at
    // the centre of the view.
    ui::Rect seg = view->convertRectToView(*part, nullptr).intersection(vis.rect);
    if (!seg.isEmpty()) r.point = seg.center();
  }
  // Hit testing wants window coordinates, while the keyboard and the window frames are compared in
  // screen coordinates. For a window at y 20, a point at y 100 is at 120 on screen.
  ui::Point onScreen = r.point + vis.window->frame().origin;
  if (ui::Keyboard::isVisible() && ui::Keyboard::frame().contains(onScreen)) {
    r.failure = TapFailure::coveredByKeyboard;
    std::ostringstream os;
    os << name << " is under the keyboard at " << r.point << " (dismissKeyboard() first)";
    r.reason = os.str();
    return r;
  }
  // The front-most window over the point takes the touch.
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    if (!(*it)->frame().contains(onScreen)) continue;
    // Reaching the view's own window ends the loop, since windows behind it cannot take the touch.
    if (*it != vis.window) {
      ui::Point local = onScreen - (*it)->frame().origin;
      auto hit = (*it)->hitTest(local);
      if (!hit) continue;  // a window without a view there lets the touch through to the ones behind
      r.failure = TapFailure::covered;
      r.hitView = hit;
      r.reason = name + " is covered by a window in front: " + describe(*hit) + whileAlertShows();
      return r;
    }
    break;
  }
  auto hit = vis.window->hitTest(r.point);
  r.hitView = hit;
  if (!hit) {
    r.failure = TapFailure::noInteraction;
    r.reason = name + ": nothing in its window takes a touch there";
    return r;
  }
  // The touch counts as reaching when it lands on the view or on something inside it. For a
  // passive view it may also land on a superview or on a view painted behind it; for an active
  // view either of those means that the touch went elsewhere.
  const bool reaches = hit == view || hit->isDescendantOfView(view.get()) ||
                       (!active && (view->isDescendantOfView(hit.get()) || isPaintedBehind(*hit, *view)));
  if (!reaches) {
    r.failure = TapFailure::covered;
    std::ostringstream os;
    os << name << " is covered at " << r.point << " by " << describe(*hit) << whileAlertShows();
    r.reason = os.str();
    return r;
  }
  r.tapped = true;
  r.reason = "tapped " + name;
  return r;
}

TapResult Driver::aim(const std::shared_ptr<ui::View>& view, const std::string& wanted) {
  // Must come before the check: during a transition the application ignores touches and the view
  // may still be moving, so both the verdict and the point would be out of date.
  waitForTransitions();
  return checkTappable(view, wanted);
}

DoubleTapResult Driver::doubleTap(const std::string& wanted) {
  DoubleTapResult result;
  auto view = find(wanted);
  // The window the finger is over, kept: the first tap may take the view off it.
  std::shared_ptr<ui::View> window;
  if (view) window = view->isWindow() ? view : std::static_pointer_cast<ui::View>(view->window());
  // Goes through tapImpl and not tap, so a refusal is recorded once, under the name doubleTap.
  result.first = view ? tapImpl(view, wanted) : notFound(wanted);
  if (!result.first.tapped) {
    DriverFailure() << "doubleTap: " << result.first.reason;
    return result;
  }
  // Skips aim, so neither a wait nor a check comes between the touches. The point is the one
  // computed for the first tap, even if that tap has moved or removed the view.
  result.secondHitView = ui::sendTap(window, result.first.point);
  return result;
}

TapResult Driver::tapImpl(const std::shared_ptr<ui::View>& view, const std::string& label) {
  TapResult r = aim(view, label);
  if (!r.tapped) {
    // The label is empty when the caller passed a view; the reason then stands without the prefix.
    if (!label.empty()) r.reason = "cannot tap " + quoted(label) + ": " + r.reason;
    return r;
  }
  // A null view never gets here, because checkTappable refuses it.
  auto window = view->isWindow() ? view : std::static_pointer_cast<ui::View>(view->window());
  // Replaces the view predicted by the hit test with the one that sendTap reports.
  r.hitView = ui::sendTap(window, r.point);
  return r;
}

TapResult Driver::tryTap(const std::string& wanted) {
  auto view = find(wanted);
  if (!view) return notFound(wanted);
  return tapImpl(view, wanted);
}

TapResult Driver::tryTap(const std::shared_ptr<ui::View>& view) {
  return tapImpl(view, {});
}

TapResult Driver::tap(const std::string& wanted) {
  TapResult r = tryTap(wanted);
  if (!r.tapped) DriverFailure() << "tap: " << r.reason;
  return r;
}

TapResult Driver::tap(const std::shared_ptr<ui::View>& view) {
  TapResult r = tryTap(view);
  if (!r.tapped) DriverFailure() << "tap: " << r.reason;
  return r;
}

TapResult Driver::tapAlertButton(const std::string& title) {
  // The alert on screen comes before sheets: it is in front of them.
  std::vector<std::shared_ptr<ui::Button>> buttons;
  if (auto alert = ui::AlertView::currentAlert()) buttons = alert->buttons();
  auto sheets = ui::ActionSheet::visibleActionSheets();
  // Sheets are taken from last to first and added after the alert's buttons, so for a title found
  // in several places the earliest in this list wins.
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
    if ((*it)->isVisible()) buttons.insert(buttons.end(), (*it)->buttons().begin(), (*it)->buttons().end());
  for (auto& button : buttons) {
    if (button->currentTitle() != title) continue;
    // Only the first button with the title is tried. If it cannot be tapped, its refusal is the
    // answer and later buttons of the same title are left alone.
    TapResult r = tapImpl(button, title);
    if (!r.tapped) DriverFailure() << "tapAlertButton: " << r.reason;
    return r;
  }
  TapResult r;
  r.failure = TapFailure::notFound;
  std::ostringstream os;
  os << "no alert or action sheet on screen has a button " << quoted(title) << "; on screen:";
  auto shown = alerts();
  for (auto& a : shown) {
    os << " [" << quoted(a.title) << ":";
    for (auto& b : a.buttons) os << " " << quoted(b);
    os << "]";
  }
  if (shown.empty()) os << " none";
  r.reason = os.str();
  DriverFailure() << "tapAlertButton: " << r.reason;
  return r;
}

}  // namespace testing
