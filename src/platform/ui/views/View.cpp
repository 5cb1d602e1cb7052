/*
 * Keeps the tree of views and works out which parts of the screen have to be painted again.
 * Parents own their children through shared pointers, while the links back up are raw and are
 * cleared when either side goes. Changes to the tree pass through insertAt and
 * removeFromSuperview, which call the hooks for the window and superview around the move. Changes
 * of look or place call markDamaged, which carries the view's extent up through transforms and
 * clips to one process-wide list of screen rectangles, until takeDisplayDamage empties it. A moved
 * view is marked both before and after, as both places change.
 */
#include "platform/ui/views/View.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/GestureRecognizer.h"

namespace ui {

std::shared_ptr<View> View::create(Rect frame) {
  return std::make_shared<View>(frame);
}

namespace {
std::function<void(View&)>& accessibilityObserver() {
  // One observer for the whole process, created on first use; setting another replaces it, and an
  // empty one turns the reports off.
  static std::function<void(View&)> observer;
  return observer;
}
}  // namespace

void View::accessibilityChanged() {
  if (const auto& observer = accessibilityObserver()) observer(*this);
}

void View::observeAccessibility(std::function<void(View&)> observer) {
  accessibilityObserver() = std::move(observer);
}

View::View(Rect frame) {
  layer_.view_ = this;
  Rect f = frame.standardized();
  origin_ = f.origin;
  bounds_ = Rect(0, 0, f.size.width, f.size.height);
}

View::~View() {
  // Subviews and recognizers may have other owners and outlive this view, so their raw pointers to
  // it are cleared.
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestureRecognizers_) g->view_ = nullptr;
}

void View::setFrame(const Rect& frame) {
  // A null rectangle becomes an empty one at 0, 0. The origin of the bounds is left alone, so a
  // scrolled view keeps its place in its content.
  Rect f = frame.isNull() ? Rect() : frame.standardized();
  Size old = bounds_.size;
  if (f.origin == origin_ && f.size == old) return;
  markDamaged();
  origin_ = f.origin;
  bounds_.size = f.size;
  markDamaged();
  // A move without a new size needs no layout, and the subviews follow by themselves.
  if (old != bounds_.size) setSizeAndMark(old);
}

void View::setBounds(const Rect& bounds) {
  Rect b = bounds.standardized();
  Size old = bounds_.size;
  if (b == bounds_) return;
  markDamaged();
  Point c = center();
  bounds_ = b;
  // A new size grows or shrinks about the centre: a frame at 10, 10 of 100 by 50 given bounds of
  // 60 by 50 moves to 30, 10. A new bounds origin alone shifts the content and leaves the frame
  // where it was.
  if (old != b.size) origin_ = {c.x - b.size.width / 2, c.y - b.size.height / 2};
  markDamaged();
  if (old != b.size) setSizeAndMark(old);
}

void View::setCenter(Point c) {
  const Point origin{c.x - bounds_.size.width / 2, c.y - bounds_.size.height / 2};
  if (origin == origin_) return;
  markDamaged();
  origin_ = origin;
  markDamaged();
}

void View::setSizeAndMark(Size oldSize) {
  // The bounds already have the new size here; the old one is passed on because the subviews'
  // shares are worked out from the difference.
  boundsSizeDidChange(oldSize);
  setNeedsLayout();
  if (autoresizesSubviews_) resizeSubviews(oldSize);
}

namespace {

// Shares a change of the parent's extent among the flexible parts of one axis (margin before, size,
// margin after) in proportion to their current lengths, as the platform does.
void resizeAxis(double delta, double parentOld, bool flexBefore, bool flexSize, bool flexAfter, double& pos,
                double& len) {
  // With nothing flexible the view keeps its distance from the start of the axis and its length.
  if (delta == 0 || (!flexBefore && !flexSize && !flexAfter)) return;
  double before = pos, after = parentOld - pos - len;
  // If the parent grows from 100 to 120 around a view at 20 that is 60 long, with all three parts
  // flexible, the total is 100: the position goes to 24 and the length to 72. The margin after is
  // not stored, as it follows from the other two.
  double total = (flexBefore ? before : 0) + (flexSize ? len : 0) + (flexAfter ? after : 0);
  int parts = (flexBefore ? 1 : 0) + (flexSize ? 1 : 0) + (flexAfter ? 1 : 0);
  // With no length to go by, such as a view of no size whose margins are fixed, the flexible parts
  // share the change equally.
  auto share = [&](double part) { return total > 0 ? delta * part / total : delta / parts; };
  double dBefore = flexBefore ? share(before) : 0;
  double dSize = flexSize ? share(len) : 0;
  pos += dBefore;
  // A shrinking parent can take more than the view has, and the length stops at 0.
  len = std::max(0.0, len + dSize);
}

}  // namespace

void View::resizeSubviews(Size oldSize) {
  double dw = bounds_.size.width - oldSize.width;
  double dh = bounds_.size.height - oldSize.height;
  for (auto& s : subviews_) {
    unsigned m = s->autoresizingMask_;
    if (m == Autoresizing::none) continue;
    Rect f = s->frame();
    double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    resizeAxis(dw, oldSize.width, m & Autoresizing::flexibleLeftMargin, m & Autoresizing::flexibleWidth,
               m & Autoresizing::flexibleRightMargin, x, w);
    resizeAxis(dh, oldSize.height, m & Autoresizing::flexibleTopMargin, m & Autoresizing::flexibleHeight,
               m & Autoresizing::flexibleBottomMargin, y, h);
    // Through setFrame, so that a subview whose size changes resizes its own subviews in turn.
    s->setFrame(Rect(x, y, w, h));
  }
}

Color View::tintColor() const {
  // The nearest colour set wins, starting with the view itself, so a colour set on a parent
  // reaches descendants that have none.
  for (const View* v = this; v; v = v->superview_)
    if (v->tintColor_) return *v->tintColor_;
  return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  markDamaged();
}

void View::setBackgroundColor(std::optional<Color> color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  markDamaged();
}

void View::setAlpha(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  // Marked on both sides of the change because a view that does not show marks nothing: fading out
  // is caught by the first call, coming back by the second. setHidden depends on the same.
  markDamaged();
  alpha_ = alpha;
  markDamaged();
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  markDamaged();
  hidden_ = hidden;
  markDamaged();
}

void View::setContentMode(ContentMode mode) {
  markDamaged();
  contentMode_ = mode;
  markDamaged();
}

void View::setNeedsDisplay() {
  // Counted even while damage is not tracked or the view does not show.
  ++displayRequests_;
  markDamaged();
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Depth first with the view itself tested before its subviews; among equal tags the first one
  // met is returned.
  if (tag_ == tag) return shared_from_this();
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<View> View::superview() const {
  // Null also for a parent that no shared pointer owns yet, as one still in its constructor.
  return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

View* View::rootView() {
  View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

const View* View::windowRoot() const {
  const View* r = rootView();
  // Null for a tree that hangs in no window; insertAt compares two of these to tell whether a move
  // changes windows.
  return r->isWindow() ? r : nullptr;
}

const View* View::rootView() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

std::shared_ptr<Window> View::window() const {
  return rootView()->selfAsWindow();
}

bool View::isDescendantOfView(const View* view) const {
  // The view counts as its own descendant, so callers asking about the focus include the view
  // itself.
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
  insertAt(view, subviews_.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) {
  insertAt(view, index);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  std::size_t index = static_cast<std::size_t>(it - subviews_.begin());
  if (view && view->superview_ == this) {
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    if (own - subviews_.begin() < it - subviews_.begin()) --index;
  }
  insertAt(view, index);
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
  if (view && view->superview_ == this) {
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    if (own - subviews_.begin() < it - subviews_.begin()) --index;
  }
  insertAt(view, index);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t a, std::size_t b) {
  if (a >= subviews_.size() || b >= subviews_.size()) return;
  // Neither view changes its place, only which is drawn over the other, so one mark for each is
  // enough.
  subviews_[a]->markDamaged();
  subviews_[b]->markDamaged();
  std::swap(subviews_[a], subviews_[b]);
}

void View::notifyWillMoveToWindow(Window* newWindow) {
  willMoveToWindow(newWindow);
  if (auto owner = owningResponder()) owner->owningViewWillMoveToWindow(newWindow);
  // A copy, because the hooks may add or remove subviews while the loop runs; it also keeps each
  // one alive until its turn.
  auto subs = subviews_;
  for (auto& s : subs) s->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow() {
  didMoveToWindow();
  if (auto owner = owningResponder()) owner->owningViewDidMoveToWindow();
  auto subs = subviews_;
  for (auto& s : subs) s->notifyDidMoveToWindow();
}

void View::resignFirstResponderInTree() {
  View* current = Responder::currentFirstResponderView();
  // Forced, since the views are leaving their window whatever a delegate would answer.
  if (current && current->isDescendantOfView(this)) current->forceResignFirstResponder();
}

void View::insertAt(const std::shared_ptr<View>& view, std::size_t index) {
  // Refuses null, the view itself and its ancestors, as any of these would tie the tree into a
  // loop that the walks up to the root never leave.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  // Owns the view while it is in neither parent's list.
  auto keep = view;
  if (view->superview_ == this) {
    // Brought forward or sent back: what it overlaps changes.
    view->markDamaged();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    return;
  }
  View* oldSuperview = view->superview_;
  // Marked while it still hangs in its old place, since the way to the screen runs through the old
  // parents.
  view->markDamaged();
  // Both windows are looked up before anything moves; afterwards the old one could no longer be
  // found from the view.
  const View* oldWindow = view->windowRoot();
  const View* newWindow = windowRoot();
  bool windowChanges = oldWindow != newWindow;
  view->willMoveToSuperview(this);
  if (windowChanges) {
    // The focus is given up while the view is still in the old window, ahead of the hooks that
    // announce the move.
    if (oldWindow) view->resignFirstResponderInTree();
    // A window still under construction cannot hand itself out yet.
    bool owned = newWindow && !rootView()->weak_from_this().expired();
    view->notifyWillMoveToWindow(owned ? rootView()->selfAsWindow().get() : nullptr);
  }
  if (oldSuperview) {
    oldSuperview->willRemoveSubview(view.get());
    // Taken out directly rather than with removeFromSuperview, so the view is told of one move to
    // its new parent and not of a removal first.
    std::erase(oldSuperview->subviews_, view);
    oldSuperview->setNeedsLayout();
  }
  view->superview_ = this;
  // The index is limited here, after the hooks have run, because they may have changed the list;
  // one past the end puts the view in front.
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  view->markDamaged();
  // The parent link and the list are both set by now, so hooks that ask for the window or the
  // superview get the new ones.
  if (windowChanges) view->notifyDidMoveToWindow();
  view->didMoveToSuperview();
  didAddSubview(view.get());
  setNeedsLayout();
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The parent's list may hold the last owner, and erasing from it would destroy the view in the
  // middle of this method.
  auto keep = weak_from_this().lock();
  View* oldSuperview = superview_;
  const View* oldWindow = windowRoot();
  markDamaged();
  willMoveToSuperview(nullptr);
  if (oldWindow) {
    // Comes before the links are cut, since it finds the focused view by walking up to this one.
    resignFirstResponderInTree();
    notifyWillMoveToWindow(nullptr);
  }
  oldSuperview->willRemoveSubview(this);
  std::erase_if(oldSuperview->subviews_, [this](const std::shared_ptr<View>& v) { return v.get() == this; });
  superview_ = nullptr;
  oldSuperview->setNeedsLayout();
  // Views that were in no window were told of no change before, and are told of none now.
  if (oldWindow) notifyDidMoveToWindow();
  didMoveToSuperview();
}

void View::layoutIfNeeded() {
  auto keep = weak_from_this().lock();
  if (needsLayout_) {
    // Cleared before the layout runs, so a request made during it is kept for the next pass
    // instead of being lost.
    needsLayout_ = false;
    layoutSubviews();
  }
  // The subviews come after their parent, whose layout may have just resized them and asked for
  // theirs.
  auto subs = subviews_;
  for (auto& s : subs) s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
  return bounds_.size;
}

void View::sizeToFit() {
  Size s = sizeThatFits(bounds_.size);
  setFrame(Rect(origin_, s));
}

Point View::convertPointToView(Point point, const View* view) const {
  // Null stands for the root of this view's tree.
  const View* target = view ? view : rootView();
  return target->convertPointFromView(point, this);
}

Point View::convertPointFromView(Point point, const View* view) const {
  Point screen = point;
  if (view) {
    // Each step up takes off the bounds origin and adds the frame origin: in a view at 10, 20
    // whose bounds begin at 0, 5, the point 3, 8 is 13, 23 in the parent. Turns and scales of the
    // layers are not counted.
    for (const View* v = view; v; v = v->superview_) screen = screen - v->bounds_.origin + v->origin_;
  } else {
    const View* r = rootView();
    screen = screen - r->bounds_.origin + r->origin_;
  }
  // The way down undoes the same steps along this view's own ancestors. Both ways include the
  // root, so in one tree its offsets cancel out.
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    screen = screen - (*it)->origin_ + (*it)->bounds_.origin;
  return screen;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  // Conversion only shifts, so the size carries over unchanged.
  return Rect(convertPointToView(rect.standardized().origin, view), rect.standardized().size);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  return Rect(convertPointFromView(rect.standardized().origin, view), rect.standardized().size);
}

std::shared_ptr<View> View::hitTestWithEvent(Point point, const Event* event) {
  // Failing here rules out the subviews as well, however visible they are themselves.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // A subview reaching past these bounds gets no touches on the part outside, even where it is
  // drawn.
  if (!pointInsideWithEvent(point, event)) return nullptr;
  auto subs = subviews_;
  // From the back of the list, as the last subview is the frontmost; the first hit wins, and the
  // view itself answers only if no subview does.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    const View& s = **it;
    Point p = point - s.origin_ + s.bounds_.origin;
    if (auto hit = (*it)->hitTestWithEvent(p, event)) return hit;
  }
  return shared_from_this();
}

bool View::pointInsideWithEvent(Point point, const Event*) const {
  return bounds_.contains(point);
}

std::shared_ptr<Responder> View::nextResponder() const {
  // The owner stands between the view and its superview in the chain of responders.
  if (auto owner = owningResponder_.lock()) return owner;
  return superview();
}

bool View::endEditing(bool force) {
  View* current = Responder::currentFirstResponderView();
  // True when nothing in this tree is being edited, as there is nothing left to end.
  if (!current || !current->isDescendantOfView(this)) return true;
  if (force) return current->forceResignFirstResponder();
  return current->resignFirstResponder();
}

std::shared_ptr<View> View::findFirstResponder() {
  View* current = Responder::currentFirstResponderView();
  if (!current || !current->isDescendantOfView(this)) return nullptr;
  return current->shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer serves one view at a time, so it leaves the former one's list first; adding it
  // again to the same view changes nothing.
  if (recognizer->view_ && recognizer->view_ != this) {
    std::erase(recognizer->view_->gestureRecognizers_, recognizer);
  }
  if (recognizer->view_ == this) return;
  recognizer->view_ = this;
  gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
  if (it == gestureRecognizers_.end()) return;
  (*it)->view_ = nullptr;
  gestureRecognizers_.erase(it);
}

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool finished)> completion) {
  animate(duration, 0, AnimationOptions::none, changes, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   std::function<void(bool finished)> completion) {
  (void)options;
  // The changes take effect at once, before this returns; only the completion waits.
  if (changes) changes();
  if (!completion) return;
  // Negative times count as 0. A duration of 0.3 with a delay of 0.1 calls back after 0.4, with
  // finished true.
  base::RunLoop::main().after(std::max(0.0, duration) + std::max(0.0, delay),
                              [completion = std::move(completion)] { completion(true); });
}

void View::runRecordedAnimationsToEnd() {
  // Ending an animation may run code that drops this view or changes its subviews, hence the owner
  // held here and the copy below.
  auto keep = weak_from_this().lock();
  layer_.runAnimationsToEnd();
  auto subs = subviews_;
  for (auto& s : subs) s->runRecordedAnimationsToEnd();
}

}  // namespace ui

namespace ui {

namespace {

// Views below this alpha show nothing, as the painter skips them.
constexpr double kInvisibleAlpha = 0.01;
// Past this many rectangles a turn's marks become the one that holds them all: painting a long list of
// small clips costs more than the pixels between them.
constexpr std::size_t kMostRects = 32;
// Antialiased edges and glyphs that reach a little past the rectangle they were laid out in.
constexpr double kInkMargin = 1;

struct Damage {
  bool tracking = false;
  View::DisplayDamage pending;
  std::uint64_t lastMarkingCallback = 0;  // the callback counted last, so each counts once
};

Damage& damage() {
  static Damage d;
  return d;
}

void addDamage(const Rect& onScreen) {
  Damage& d = damage();
  View::DisplayDamage& pending = d.pending;
  // Tells how many separate run loop callbacks marked something, however many rectangles each of
  // them added.
  const std::uint64_t callback = base::RunLoop::main().callbacksRun();
  if (callback != d.lastMarkingCallback) {
    d.lastMarkingCallback = callback;
    ++pending.callbacks;
  }
  if (pending.whole) return;
  // The mark that finds 32 already there folds them and itself into one, and the list grows again
  // from that one.
  if (pending.rects.size() >= kMostRects) {
    const Rect all = pending.united().unionWith(onScreen);
    pending.rects.assign(1, all);
    return;
  }
  pending.rects.push_back(onScreen);
}

// A finished layer animation's turn, scale and shift, about the view's centre, as the painter applies
// them: `r` (in the coordinates of the view's frame, its origin at the frame's corner) to the smallest
// rectangle holding it turned.
Rect transformed(const Layer& layer, const Rect& r, Size size) {
  const Layer::Transform t = layer.transform();
  if (t.isIdentity()) return r;
  // Corners are turned and scaled about the centre, then shifted. A quarter turn of a view of 40
  // by 20 gives a rectangle at 10, -10 of 20 by 40.
  const double cx = size.width / 2, cy = size.height / 2;
  const double dx = t.dx, dy = t.dy;
  // A scale of 0 is taken as 1.
  const double s = t.scale == 0 ? 1 : t.scale;
  const double c = std::cos(t.rotation) * s, n = std::sin(t.rotation) * s;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point p : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()},
                        Point{r.maxX(), r.maxY()}}) {
    const double x = cx + dx + (p.x - cx) * c - (p.y - cy) * n;
    const double y = cy + dy + (p.x - cx) * n + (p.y - cy) * c;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool shows(const View& view) {
  return !view.isHidden() && view.alpha() >= kInvisibleAlpha;
}

// `r` in `view`'s own coordinates, in its superview's.
Rect toSuperview(const View& view, const Rect& r) {
  // The bounds origin comes off first, because the transform expects coordinates from the frame's
  // corner; the frame's own origin is added last.
  const Rect bounds = view.bounds();
  const Rect frame = view.frame();
  return transformed(view.layer(), r.offsetBy(-bounds.x(), -bounds.y()), bounds.size)
      .offsetBy(frame.x(), frame.y());
}

// All `view` and the subviews it does not clip may paint, in its own coordinates.
Rect extentOf(const View& view) {
  // Starts from what the view itself paints, which may reach past its bounds.
  Rect r = view.paintedExtent().unionWith(view.bounds());
  const Layer& layer = view.layer();
  if (layer.shadowOpacity() > 0) {
    // The shadow reaches its radius beyond the bounds on each side, after the offset. It is
    // counted for a view that clips, too.
    const double grow = std::abs(layer.shadowRadius());
    r = r.unionWith(view.bounds()
                        .offsetBy(layer.shadowOffset().width, layer.shadowOffset().height)
                        .insetBy(-grow, -grow));
  }
  if (!view.clipsToBounds()) {
    // Goes down through the whole visible subtree, since a subview may stick out anywhere; a view
    // that clips ends the search there.
    for (const auto& sub : view.subviews())
      if (shows(*sub)) r = r.unionWith(toSuperview(*sub, extentOf(*sub)));
  }
  return r.insetBy(-kInkMargin, -kInkMargin);
}

}  // namespace

Rect View::DisplayDamage::united() const {
  // With no rectangles the result stays null.
  Rect all = Rect::null();
  for (const Rect& r : rects) all = all.unionWith(r);
  return all;
}

void View::setDamageTracking(bool on) {
  damage().tracking = on;
  // Turning tracking on or off drops what was gathered, so marks from before do not leak into the
  // next take.
  damage().pending = {};
}

bool View::isDamageTracking() {
  return damage().tracking;
}

void View::markDamaged() const {
  Damage& d = damage();
  // The cheap tests come first, as the extent walks the whole subtree.
  if (!d.tracking || d.pending.whole || !shows(*this)) return;
  markOnScreen(extentOf(*this));
}

View::DamageBelow::DamageBelow(const View& view, std::function<double()> top)
    : view_(view), top_(std::move(top)) {
  // The first of two samples of the top, before the change; the destructor takes the second, so
  // the view and all the function uses must still be alive then.
  if (isDamageTracking()) before_ = top_();
}

View::DamageBelow::~DamageBelow() {
  Damage& d = damage();
  if (!d.tracking || d.pending.whole || !shows(view_)) return;
  const Rect bounds = view_.bounds();
  // The higher of the two tops, but not above the visible part. With bounds from 0 to 100, a top
  // that goes from 40 to 25 marks 25 to 100, plus the margin.
  const double top = std::max(std::min(before_, top_()), bounds.minY());
  // The change lies wholly below what is scrolled into sight.
  if (top >= bounds.maxY()) return;
  view_.markOnScreen(
      Rect(bounds.x(), top, bounds.width(), bounds.maxY() - top).insetBy(-kInkMargin, -kInkMargin));
}

void View::markOnScreen(Rect r) const {
  const View* v = this;
  // Callers have checked that this view shows; from here each parent must show too, and each that
  // clips cuts the rectangle down, until nothing may be left of it.
  for (; v->superview_; v = v->superview_) {
    r = toSuperview(*v, r);
    const View& above = *v->superview_;
    if (!shows(above)) return;
    if (above.clipsToBounds()) {
      r = r.intersection(above.bounds());
      if (r.isEmpty()) return;
    }
  }
  // A tree outside any window is not on the screen.
  if (!v->isWindow()) return;
  addDamage(toSuperview(*v, r));
}

void View::markScreenDamaged() {
  Damage& d = damage();
  if (!d.tracking) return;
  // Only counts the callback; the empty rectangle is cleared again with the rest below.
  addDamage(Rect());
  d.pending.whole = true;
  d.pending.rects.clear();
}

void View::markScreenRectDamaged(const Rect& rect) {
  if (!damage().tracking || damage().pending.whole || rect.isEmpty()) return;
  addDamage(rect);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  // Counts the request even if nothing is marked, as setNeedsDisplay does.
  ++displayRequests_;
  Damage& d = damage();
  if (!d.tracking || d.pending.whole || rect.isEmpty() || !shows(*this)) return;
  // Through every turn, scale and clip above, as the painter draws it.
  markOnScreen(rect);
}

View::DisplayDamage View::takeDisplayDamage() {
  Damage& d = damage();
  // Marks made later in the callback that takes the damage are not counted as a new callback for
  // the next round.
  d.lastMarkingCallback = base::RunLoop::main().callbacksRun();
  return std::exchange(d.pending, {});
}

}  // namespace ui
