/*
 * Flattens the view trees of the visible windows into the list of elements a screen reader walks,
 * and acts on one of them when asked. accessibilityWindows comes first: it drops null and hidden
 * windows and settles layout, and accessibilityElements relies on that. Gatherer does the walk
 * both for the whole screen and for the contents of a single view, with readingOrder sorting
 * siblings and the accessibility...Of functions filling each element from what the screen set or
 * the control's default. The one thing kept between calls is the pending announcement, which is
 * posted by one function and emptied by another.
 */
#include "platform/ui/focus/Accessibility.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/WebView.h"

namespace ui {

namespace {

// Below this a view is not drawn, and hit testing passes it by: the reader passes it by too.
constexpr double kInvisibleAlpha = 0.01;

// The index of a name is the bit number of its trait in AccessibilityTrait, so a new trait needs
// its name at the matching place here.
constexpr const char* kTraitNames[] = {
    "button",          "link",         "header",      "staticText", "image",       "selected",
    "notEnabled",      "adjustable",   "searchField", "tabBar",     "tab",         "textEntry",
    "secureTextEntry", "toggleButton", "backButton",  "webPage",    "radioButton", "updatesFrequently"};

// Looks at the view's own flags only. The walks stop at a view that fails this, which is how a
// hidden superview takes its whole subtree with it.
bool isShown(const View& view) {
  return !view.isHidden() && view.alpha() >= kInvisibleAlpha;
}

// Walks a tree in reading order with the visible part of each view, in the coordinates of the tree's top.
class Gatherer {
 public:
  explicit Gatherer(std::vector<AccessibilityElement>& out) : out_(out) {}

  // `controlsOnly`: inside a field, where only the controls it carries (an eye, a list arrow) are read
  // after it; what it shows itself is its own label and value.
  void walk(const View& view, Point origin, const Rect& clip, bool controlsOnly = false) {
    if (!isShown(view) || view.accessibilityElementsHidden()) return;
    const Rect frame(origin, view.bounds().size);
    const Rect visible = frame.intersection(clip);
    // A page whose engine takes keys is given as one element, and the views under it are not
    // walked.
    if (const auto* web = dynamic_cast<const WebView*>(&view);
        web && web->engine() && web->engine()->takesKeys()) {
      if (!visible.isEmpty()) addPage(*web, visible);
      return;
    }
    // An element speaks for its whole subtree, so the walk ends here. A text input is the
    // exception: its children are still visited, but only focusable ones are kept.
    if (isAccessibilityElement(view)) {
      if (!visible.isEmpty()) add(view, visible, controlsOnly);
      if (!view.isTextInput()) return;
      controlsOnly = true;
    }
    // A view that doesn't clip passes its own clip on unchanged, so a child laid out past its
    // superview's edges is still read.
    const Rect childClip = view.clipsToBounds() ? visible : clip;
    if (view.clipsToBounds() && visible.isEmpty()) return;
    // The bounds origin is the scroll offset. With a view at y 100 scrolled by 40, a child whose
    // frame starts at y 60 lands at 100 - 40 + 60 = 120.
    const Point contentOrigin = origin - view.bounds().origin;
    for (auto& child : orderedChildren(view))
      walk(*child, contentOrigin + child->frame().origin, childClip, controlsOnly);
  }

  // Where the view's tree starts, in screen points, and what of the screen clips it.
  void walkFromScreen(const View& view) {
    // Converting to a null view gives coordinates of the tree's top, so a window's own origin is
    // added to reach screen points. A tree that isn't in a window gets no shift and a rectangle
    // too large to clip anything.
    const View* top = view.rootView();
    const Point shift = top->isWindow() ? top->frame().origin : Point{0, 0};
    Rect clip = top->isWindow() ? top->frame() : Rect(Point{-1e9, -1e9}, Size{2e9, 2e9});
    // The clipping superviews of the view narrow what of it can be seen.
    for (auto up = view.superview(); up; up = up->superview()) {
      if (!up->clipsToBounds()) continue;
      const Rect r = up->convertRectToView(up->bounds(), nullptr);
      clip = clip.intersection(Rect(r.origin + shift, r.size));
    }
    walk(view, view.convertPointToView(view.bounds().origin, nullptr) + shift, clip);
  }

 private:
  // A list set on the view is taken in its given order, without sorting. Entries that have gone or
  // are no longer direct subviews are dropped, because walk places a child by adding its frame to
  // this view's origin, which holds only for direct subviews.
  static std::vector<std::shared_ptr<View>> orderedChildren(const View& view) {
    std::vector<std::shared_ptr<View>> children;
    if (const auto& given = view.accessibilityElementsSetting()) {
      for (auto& weak : *given)
        if (auto child = weak.lock(); child && child->superview().get() == &view) children.push_back(child);
      return children;
    }
    // Hidden views are left out before sorting, so that none of them can start a row and pull
    // visible views into it. Both vectors are filled together because readingOrder returns indexes
    // that must fit either.
    std::vector<Rect> frames;
    for (auto& child : view.subviews()) {
      if (!isShown(*child)) continue;
      children.push_back(child);
      frames.push_back(child->frame());
    }
    std::vector<std::shared_ptr<View>> ordered;
    for (std::size_t i : readingOrder(frames)) ordered.push_back(children[i]);
    return ordered;
  }

  void add(const View& view, const Rect& visible, bool controlsOnly) {
    AccessibilityElement e;
    e.view = std::const_pointer_cast<View>(view.shared_from_this());
    e.label = accessibilityLabelOf(view);
    e.value = accessibilityValueOf(view);
    e.hint = accessibilityHintOf(view);
    e.traits = accessibilityTraitsOf(view);
    e.frame = visible;
    // Must come after the traits are set, since isFocusable reads them.
    if (controlsOnly && !e.isFocusable()) return;
    out_.push_back(std::move(e));
  }

  // Expects the engine to be there, which walk has checked. The value stays nullopt and the hint
  // empty.
  void addPage(const WebView& view, const Rect& visible) {
    AccessibilityElement e;
    e.view = std::const_pointer_cast<View>(view.shared_from_this());
    e.label = view.engine()->title();
    e.traits = AccessibilityTrait::webPage;
    e.frame = visible;
    out_.push_back(std::move(e));
  }

  std::vector<AccessibilityElement>& out_;
};

// The front-most modal view in the tree of `view`, front to back as hit testing goes.
std::shared_ptr<View> modalIn(const std::shared_ptr<View>& view) {
  // Subviews are searched before the view itself, last one first, so a modal view nested in
  // another wins over the outer one.
  if (!isShown(*view)) return nullptr;
  const auto& subs = view->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto found = modalIn(*it)) return found;
  return view->accessibilityViewIsModal() ? view : nullptr;
}

}  // namespace

std::string accessibilityTraitNames(unsigned traits) {
  std::string out;
  // Bits past the end of the table are ignored. For example 192 has bits 6 and 7 set and gives
  // "notEnabled adjustable".
  for (std::size_t i = 0; i < std::size(kTraitNames); ++i) {
    if (!(traits & (1u << i))) continue;
    if (!out.empty()) out += ' ';
    out += kTraitNames[i];
  }
  return out;
}

bool AccessibilityElement::isFocusable() const {
  using namespace AccessibilityTrait;
  if (traits & notEnabled) return false;
  // secureTextEntry and radioButton are not in this mask: a password field or a choice is
  // focusable through the textEntry or button bit set beside them.
  return (traits &
          (button | link | adjustable | searchField | tab | textEntry | toggleButton | backButton)) != 0;
}

bool isAccessibilityElement(const View& view) {
  return view.isAccessibilityElementSetting().value_or(view.isAccessibilityElementByDefault());
}

// An empty label counts as not set, so setting one brings the default back rather than silencing
// the view.
std::string accessibilityLabelOf(const View& view) {
  if (!view.accessibilityLabel().empty()) return view.accessibilityLabel();
  return view.defaultAccessibilityLabel();
}

// The default is asked first and nullopt from it is final. A control that wants a set value to be
// read must therefore give an empty string, not nullopt, as its default.
std::optional<std::string> accessibilityValueOf(const View& view) {
  // A secure field never gives its text, whatever a screen set.
  if (!view.defaultAccessibilityValue()) return std::nullopt;
  if (view.accessibilityValueSetting()) return view.accessibilityValueSetting();
  return view.defaultAccessibilityValue();
}

std::string accessibilityHintOf(const View& view) {
  return view.accessibilityHint().empty() ? view.defaultAccessibilityHint() : view.accessibilityHint();
}

unsigned accessibilityTraitsOf(const View& view) {
  return view.accessibilityTraitsSetting().value_or(view.defaultAccessibilityTraits());
}

std::vector<std::shared_ptr<Window>> accessibilityWindows() {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : Application::shared().windows()) {
    if (!w || w->isHidden()) continue;
    // Frames are read straight after this, so a pending layout would otherwise give stale places
    // and a stale order.
    w->layoutIfNeeded();
    out.push_back(w);
  }
  return out;
}

std::shared_ptr<View> accessibilityModalView(const std::vector<std::shared_ptr<Window>>& windows) {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto modal = modalIn(*it)) return modal;
  return nullptr;
}

// The windows must be non-null and back to front: the modal search starts from the last one, and
// without a modal view the elements are listed window by window in the order given.
std::vector<AccessibilityElement> accessibilityElements(const std::vector<std::shared_ptr<Window>>& windows) {
  std::vector<AccessibilityElement> out;
  Gatherer gatherer(out);
  if (auto modal = accessibilityModalView(windows)) {
    gatherer.walkFromScreen(*modal);
    return out;
  }
  for (auto& w : windows) gatherer.walkFromScreen(*w);
  return out;
}

// Frames in the result count from the view's own top left corner, not from the screen, and nothing
// outside the view clips them. They don't suit the tap in accessibilityActivate, which takes
// screen points.
std::vector<AccessibilityElement> accessibilityElementsInside(const View& view) {
  std::vector<AccessibilityElement> out;
  Gatherer gatherer(out);
  const Rect everywhere(Point{-1e9, -1e9}, Size{2e9, 2e9});
  // The view's own answer is not asked: a row that is one element still has elements inside.
  const Point contentOrigin = Point{0, 0} - view.bounds().origin;
  std::vector<Rect> frames;
  std::vector<std::shared_ptr<View>> children;
  for (auto& child : view.subviews()) {
    children.push_back(child);
    frames.push_back(child->frame());
  }
  for (std::size_t i : readingOrder(frames))
    gatherer.walk(*children[i], contentOrigin + children[i]->frame().origin, everywhere);
  return out;
}

namespace {

bool showsProgress(const View& view) {
  if (!isShown(view)) return false;
  if (dynamic_cast<const ProgressHUD*>(&view)) return true;
  for (const auto& child : view.subviews())
    if (showsProgress(*child)) return true;
  return false;
}

}  // namespace

bool accessibilityBusy(const std::vector<std::shared_ptr<Window>>& windows) {
  if (MessageHUD::isVisible() && MessageHUD::shared()->form() == MessageHUD::Form::status) return true;
  for (const auto& window : windows)
    if (window && showsProgress(*window)) return true;
  return false;
}

// The spinning form gives an empty string here because accessibilityBusy reports it; the two
// functions split the overlay's forms between them.
std::string accessibilityNotice() {
  if (!MessageHUD::isVisible()) return {};
  auto hud = MessageHUD::shared();
  return hud->form() == MessageHUD::Form::status ? std::string() : hud->status();
}

namespace {

std::string& announcement() {
  static std::string text;
  return text;
}

}  // namespace

// A second post before the text is taken replaces the first. With no key window the text is still
// stored, but no frame is asked for.
void postAccessibilityAnnouncement(const std::string& text) {
  announcement() = text;
  // The bridge follows the screen after a frame that changed it: one frame more takes the notice there.
  if (auto window = Application::shared().keyWindow()) window->setNeedsDisplay();
}

// Hands the text over and leaves an empty string, so a second call returns nothing until the next
// post.
std::string takeAccessibilityAnnouncement() {
  return std::exchange(announcement(), std::string());
}

// Empty parts are skipped, so no stray comma appears: "Rate" with "3%" and then "Term" with an
// empty value give "Rate, 3%, Term".
std::string combinedAccessibilityLabel(const View& view) {
  std::string out;
  const auto join = [&](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += ", ";
    out += part;
  };
  for (auto& e : accessibilityElementsInside(view)) {
    join(e.label);
    if (e.value) join(*e.value);
  }
  return out;
}

std::string accessibilityLabelBeside(const View& view) {
  auto parent = view.superview();
  if (!parent) return {};
  const Rect me = view.frame();
  std::string best;
  double bestGap = INFINITY;
  for (auto& sibling : parent->subviews()) {
    auto* label = dynamic_cast<const Label*>(sibling.get());
    if (!label || !isShown(*label) || label->text().empty()) continue;
    const Rect r = label->frame();
    // Only the label's middle has to fall within the view's height, so a small caption beside a
    // tall field still matches. Both frames are in the shared superview's coordinates.
    const bool sameLine = r.midY() >= me.minY() && r.midY() <= me.maxY();
    const double gap = me.minX() - r.maxX();
    // The nearest label wins: for a view starting at x 120, labels ending at 80 and 110 have gaps
    // of 40 and 10, and the second is taken. An overlap of up to one point is allowed, and on a
    // tie the earlier subview stays.
    if (sameLine && gap >= -1 && gap < bestGap) {
      bestGap = gap;
      best = label->text();
    }
  }
  return best;
}

std::string accessibilityUnitBeside(const View& view) {
  // Units as forms show them, and as they are said.
  static constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
      {"元", "元"}, {"万", "万元"}, {"万元", "万元"}, {"月", "月"}, {"个月", "个月"},
      {"天", "天"}, {"年", "年"},   {"%", "%"},       {"期", "期"}};
  auto parent = view.superview();
  if (!parent) return {};
  const Rect me = view.frame();
  for (auto& sibling : parent->subviews()) {
    auto* label = dynamic_cast<const Label*>(sibling.get());
    if (!label || !isShown(*label)) continue;
    const Rect r = label->frame();
    const bool sameLine = r.midY() >= me.minY() && r.midY() <= me.maxY();
    // Measured from the view's middle, not its right edge, so a unit laid over the right end of a
    // field counts too.
    if (!sameLine || r.minX() < me.midX()) continue;
    // The whole text must equal a listed unit. The first sibling that matches is taken, in subview
    // order, not the nearest.
    for (const auto& [shown, said] : kUnits)
      if (label->text() == shown) return std::string(said);
  }
  return {};
}

std::string spokenPairs(const std::vector<SpokenPair>& pairs) {
  std::string out;
  for (const auto& pair : pairs) {
    std::string said = pair.caption;
    if (!pair.value.empty()) {
      if (!said.empty()) said += ' ';
      said += pair.value;
      // Looking at one byte is enough: in UTF-8 the bytes of a Chinese character are never ASCII
      // digits. So "12" takes its unit, while "12%" doesn't.
      const char last = pair.value.back();
      if (last >= '0' && last <= '9') said += pair.unit;
    }
    if (said.empty()) continue;
    if (!out.empty()) out += ", ";
    out += said;
  }
  return out;
}

bool accessibilityActivate(const AccessibilityElement& element) {
  // This copy of the pointer keeps the view alive while its activation runs, even if that removes
  // it from the screen.
  auto view = element.view;
  if (!view || element.has(AccessibilityTrait::notEnabled)) return false;
  auto keep = view;
  if (view->accessibilityActivate()) return true;
  auto window = view->window();
  if (!window || element.frame.isEmpty()) return false;
  // The element's frame is in screen points and the tap is given in the window's: a centre at
  // (210, 330) in a window placed at (10, 30) becomes (200, 300).
  const Point centre = element.frame.center() - window->frame().origin;
  return sendTap(window, centre) != nullptr;
}

// Collects grounds from front to back, stopping at the first opaque one, then blends them from
// back to front.
Color backgroundBehind(const View& view) {
  std::vector<Color> layers;
  // Whether `v` shows a ground; true once it is opaque, so nothing further back shows.
  const Point centre = view.bounds().center();
  const auto take = [&layers, &view, &centre](const View& v) {
    // A superview's ground shows only where it reaches: a view laid out past its superview's bounds
    // stands on what lies further back.
    if (&v != &view && !v.bounds().contains(view.convertPointToView(centre, &v))) return false;
    auto colour = v.backgroundColor();
    // What a view draws itself (a ribbon's picture) is a ground for what lies over it, not for itself.
    if ((!colour || colour->isClear()) && &v != &view)
      colour = v.drawnGround(view.convertRectToView(view.bounds(), &v));
    if (!colour || colour->isClear() || !isShown(v)) return false;
    layers.push_back(*colour);
    return colour->alpha >= 1;
  };
  // A ground may also be a sibling drawn below the view, under its middle (a bar's or a card's own ground).
  const auto takeCoveringSibling = [&](const View& v, const View& parent) {
    const Point middle = view.convertPointToView(centre, &parent);
    const auto& siblings = parent.subviews();
    auto it = std::find_if(siblings.begin(), siblings.end(), [&v](const auto& s) { return s.get() == &v; });
    while (it != siblings.begin()) {
      // Steps back from the view itself, so the nearest sibling underneath is taken first and the
      // layers stay in front-to-back order.
      const View& below = **--it;
      if (below.frame().contains(middle) && take(below)) return true;
    }
    return false;
  };
  // At each level the view's own ground comes first, then the siblings below it, then the
  // superview, which is drawn behind them all.
  for (const View* v = &view; v; v = v->superview().get()) {
    if (take(*v)) break;
    if (auto parent = v->superview(); parent && takeCoveringSibling(*v, *parent)) break;
  }
  Color shown = Color::whiteColor();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const double a = it->alpha;
    // Each layer covers what is behind it by its alpha: black at 0.5 over opaque red gives (0.5,
    // 0, 0).
    shown = Color{it->red * a + shown.red * (1 - a), it->green * a + shown.green * (1 - a),
                  it->blue * a + shown.blue * (1 - a), 1};
  }
  return shown;
}

std::vector<std::size_t> readingOrder(const std::vector<Rect>& frames) {
  std::vector<std::size_t> order(frames.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return frames[a].midY() < frames[b].midY(); });
  for (std::size_t start = 0; start < order.size();) {
    // The row's limit is the bottom of its first frame, not of the last one added, so overlapping
    // frames can't chain into one long row. With a first frame from y 0 to 20, a middle at 15
    // joins the row and one at 25 starts the next. Starting at start + 1 keeps the loop moving
    // even for frames of no height.
    std::size_t end = start + 1;
    while (end < order.size() && frames[order[end]].midY() < frames[order[start]].maxY()) ++end;
    // Stable, so frames with the same left edge keep their top-to-bottom order within the row.
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                     order.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](std::size_t a, std::size_t b) { return frames[a].minX() < frames[b].minX(); });
    start = end;
  }
  return order;
}

}  // namespace ui
