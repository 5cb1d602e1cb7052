#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class Window;
class GestureRecognizer;
class TextInput;
class ScrollView;
class ContentPainter;

enum class ContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight
};

// Bits of how a view follows its superview's size changes.
namespace Autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned flexibleLeftMargin = 1 << 0;
inline constexpr unsigned flexibleWidth = 1 << 1;
inline constexpr unsigned flexibleRightMargin = 1 << 2;
inline constexpr unsigned flexibleTopMargin = 1 << 3;
inline constexpr unsigned flexibleHeight = 1 << 4;
inline constexpr unsigned flexibleBottomMargin = 1 << 5;
}  // namespace Autoresizing

// Options of View::animate that screens pass; the stand-in applies every change at once whatever they say.
namespace AnimationOptions {
inline constexpr unsigned none = 0;
inline constexpr unsigned allowUserInteraction = 1 << 1;
inline constexpr unsigned beginFromCurrentState = 1 << 2;
inline constexpr unsigned repeat = 1 << 3;
inline constexpr unsigned autoreverse = 1 << 4;
inline constexpr unsigned curveEaseInOut = 0 << 16;
inline constexpr unsigned curveEaseIn = 1 << 16;
inline constexpr unsigned curveEaseOut = 2 << 16;
inline constexpr unsigned curveLinear = 3 << 16;
}  // namespace AnimationOptions

// A rectangle of the view tree. Subviews are owned, in back-to-front order; the superview is not owned.
// The frame is in the superview's coordinates; the bounds origin shifts what the view shows (a scroll
// view's content offset).
class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> create(Rect frame = {});
  explicit View(Rect frame = {});
  ~View() override;

  // This object as its own class, held strongly: `auto self = sharedFromThisAs<LoginViewController>();`.
  template <class T>
  std::shared_ptr<T> sharedFromThisAs() {
    static_assert(std::is_base_of_v<View, T>);
    return std::static_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::shared_ptr<const T> sharedFromThisAs() const {
    static_assert(std::is_base_of_v<View, T>);
    return std::static_pointer_cast<const T>(shared_from_this());
  }

  // Geometry.
  Rect frame() const { return Rect(origin_, bounds_.size); }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return {origin_.x + bounds_.size.width / 2, origin_.y + bounds_.size.height / 2}; }
  void setCenter(Point center);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }

  // Appearance. A background of nullopt is the platform's nil: nothing is painted.
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(std::optional<Color> color);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  bool clipsToBounds() const { return layer_.masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
  ContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(ContentMode mode);
  // The tint of this view, or the first one set up the superview chain; the platform's blue at the top.
  Color tintColor() const;
  virtual void setTintColor(std::optional<Color> color);
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  // Custom drawing: the painter calls this after the background and before the subviews, with the
  // view's Cairo context current in GraphicsContext (view coordinates, clipped to the bounds).
  virtual void drawRect(const Rect& rect) const { (void)rect; }
  // Asks for a repaint of all the view shows (custom drawing whose state changed).
  void setNeedsDisplay();
  int displayRequests() const { return displayRequests_; }
  // Asks for a repaint of `rect` (in the view's coordinates) alone: a change that knows it shows only
  // there (a caret's blink).
  void setNeedsDisplayInRect(const Rect& rect);

  // Identity and lookup.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view or the first descendant, depth first, with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) {
    if (label == accessibilityLabel_) return;
    accessibilityLabel_ = std::move(label);
    accessibilityChanged();
  }

  // Interaction.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }

  // Hierarchy.
  std::shared_ptr<View> superview() const;
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adding a view that has another superview moves it; adding an existing subview brings it to front.
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  void exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t a, std::size_t b);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // The window at the top of the superview chain, or null when the top is not a window.
  virtual std::shared_ptr<Window> window() const;
  virtual bool isWindow() const { return false; }
  // The topmost superview (this view when it has none).
  View* rootView();
  const View* rootView() const;
  bool isInWindow() const { return rootView()->isWindow(); }

  // Hooks of the hierarchy, called like the platform's: will-move before the change, did-move after.
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }

  // Layout. A view needs layout when made, when its size changes and after setNeedsLayout;
  // layoutIfNeeded then calls layoutSubviews on it and, below it, on every subview that needs it.
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();

  // Coordinates. A null view means the root of this view's tree.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;

  // Hit testing, with the point in this view's coordinates. Hidden views, views with alpha below 0.01
  // and views without user interaction take no touch, nor do their subviews; a point outside the bounds
  // reaches no subview; later subviews are asked first.
  virtual std::shared_ptr<View> hitTestWithEvent(Point point, const Event* event);
  std::shared_ptr<View> hitTest(Point point) { return hitTestWithEvent(point, nullptr); }
  virtual bool pointInsideWithEvent(Point point, const Event* event) const;
  bool pointInside(Point point) const { return pointInsideWithEvent(point, nullptr); }

  // Text inputs still take the touch that ends a tap a gesture recognizer also recognised, as their own
  // recognisers do on the platform.
  virtual bool isTextInput() const { return false; }
  // The text protocol of a view that takes text (a field, a text view); null for any other.
  virtual TextInput* textInput() { return nullptr; }
  virtual const TextInput* textInput() const { return nullptr; }
  // Whether a drag that begins here goes to this view's own touches instead of scrolling the scroll
  // view it lies in (or is).
  virtual bool selectsWithDrags() const { return false; }
  // Buttons, switches, segments and page controls keep single taps from the tap recognizers of the
  // views they sit in.
  virtual bool blocksAncestorTaps() const { return false; }
  // Whether the view handles touches itself (a control, a scroll view, a text input, a view with
  // recognizers); a passive one (a label, a picture, a plain view) is reached through what holds it.
  virtual bool takesTouchesItself() const { return isTextInput() || !gestureRecognizers_.empty(); }
  // The scroll view that moves this view's content: the view itself for a scroll view (a table, a text
  // view), null for a view that does not scroll. Keys and drags that scroll ask this, not the kind.
  virtual ScrollView* contentScroller() { return nullptr; }
  virtual const ScrollView* contentScroller() const { return nullptr; }

  // The texts the view shows, one entry per text (a label's text, a button's title, each segment's
  // title): what a test finds it by. None for a view that shows no text of its own.
  virtual std::vector<std::string> shownTexts() const { return {}; }
  // Whether subviews of its own show those texts too (a button's title label), so a list of what is on
  // screen names them once.
  virtual bool showsTextsThroughSubviews() const { return false; }
  // The part of the view (its own coordinates) that shows `text` when only a part does (a segment's
  // title); nullopt when the whole view stands for it.
  virtual std::optional<Rect> rectShowingText(const std::string& text) const {
    (void)text;
    return std::nullopt;
  }
  // Hands the view to the painter's call for what it draws of its own (ContentPainter.h); a plain
  // view draws nothing there.
  virtual void paintContent(ContentPainter& painter) const { (void)painter; }

  // Responder chain: the controller that owns this view comes next, then the superview.
  std::shared_ptr<Responder> nextResponder() const override;
  View* responderView() override { return this; }
  void setOwningResponder(std::weak_ptr<Responder> responder) { owningResponder_ = std::move(responder); }
  std::shared_ptr<Responder> owningResponder() const { return owningResponder_.lock(); }

  // Editing: the first responder in this view's tree (this view included) resigns; `force` resigns even
  // when it would refuse. Returns whether none is left.
  bool endEditing(bool force);
  std::shared_ptr<View> findFirstResponder();

  // Gesture recognizers, asked in the order added.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // Animations: the changes apply at once; the completion runs `duration` (plus `delay`) seconds later
  // on the clock, through the main run loop.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  static void animateWithDurationAnimations(double duration, const std::function<void()>& changes) {
    animate(duration, changes);
  }
  static void animateWithDurationAnimationsCompletion(double duration, const std::function<void()>& changes,
                                                      std::function<void(bool finished)> completion) {
    animate(duration, changes, std::move(completion));
  }
  static void animateWithDurationDelayOptionsAnimationsCompletion(
      double duration, double delay, unsigned options, const std::function<void()>& changes,
      std::function<void(bool finished)> completion) {
    animate(duration, delay, options, changes, std::move(completion));
  }
  // Ends every recorded layer animation in this view's tree (the shake), for tests.
  void runRecordedAnimationsToEnd();

  // ---- What changed on screen ----
  // A window paints and presents only the part of the screen that changed since its last frame. Every
  // change to what a view shows marks where it showed before and where it shows after, in screen points;
  // a change that cannot say where marks the whole screen. Marks are kept only while someone takes them
  // (a window on the desktop, a test); otherwise they cost one test of a flag.
  static void setDamageTracking(bool on);
  static bool isDamageTracking();
  // Keeps marks while it lives (a window on the desktop, a test), dropping what was left when it goes.
  struct DamageTracking {
    DamageTracking() { setDamageTracking(true); }
    ~DamageTracking() { setDamageTracking(false); }
    DamageTracking(const DamageTracking&) = delete;
    DamageTracking& operator=(const DamageTracking&) = delete;
  };
  // Marks all this view and its subviews show now: nothing when it shows nothing (not in a window,
  // hidden, transparent, or clipped away by a superview).
  void markDamaged() const;
  // A change of what the view shows from a line of it down (a key in a text, where the lines above stay):
  // marks its bounds below the smaller of what `top` (in its coordinates) answers before and after.
  class DamageBelow {
   public:
    DamageBelow(const View& view, std::function<double()> top);
    ~DamageBelow();
    DamageBelow(const DamageBelow&) = delete;
    DamageBelow& operator=(const DamageBelow&) = delete;

   private:
    const View& view_;
    std::function<double()> top_;
    double before_ = 0;
  };
  // A change that cannot say where it shows (a screen's transition): all of the screen.
  static void markScreenDamaged();
  // A rectangle of the screen, in points, that something drawn outside the view tree repaints (the
  // keyboard).
  static void markScreenRectDamaged(const Rect& rect);
  // What was marked since the last call: the rectangles, or the whole screen; and how many of the main
  // loop's callbacks marked anything.
  struct DisplayDamage {
    bool whole = false;
    std::vector<Rect> rects;
    std::uint64_t callbacks = 0;
    bool isEmpty() const { return !whole && rects.empty(); }
    // The smallest rectangle holding every one (null when none).
    Rect united() const;
  };
  static DisplayDamage takeDisplayDamage();
  // What the view's own drawing covers, in its own coordinates: its bounds, and what it draws past them
  // (an image larger than the view, text wider than a label).
  virtual Rect paintedExtent() const { return bounds_; }
  // The colour the view's own drawing lays over most of `part` (in its own coordinates) besides its
  // background colour (the most common colour of a picture there): high contrast reads a text over that
  // part against it. None by default.
  virtual std::optional<Color> drawnGround(const Rect& part) const {
    (void)part;
    return std::nullopt;
  }

  // ---- Accessibility: what a screen reader reads of this view and what it may do with it. A value
  // set here wins over what the view's kind gives by default (the hooks below); Accessibility.h gathers
  // the elements of a screen in reading order and reads these through its accessors.
  std::optional<bool> isAccessibilityElementSetting() const { return a11yIsElement_; }
  void setIsAccessibilityElement(bool element) { a11yIsElement_ = element; }
  const std::optional<std::string>& accessibilityValueSetting() const { return a11yValue_; }
  void setAccessibilityValue(std::optional<std::string> value) {
    if (value == a11yValue_) return;
    a11yValue_ = std::move(value);
    accessibilityChanged();
  }
  const std::string& accessibilityHint() const { return a11yHint_; }
  void setAccessibilityHint(std::string hint) {
    if (hint == a11yHint_) return;
    a11yHint_ = std::move(hint);
    accessibilityChanged();
  }
  std::optional<unsigned> accessibilityTraitsSetting() const { return a11yTraits_; }
  void setAccessibilityTraits(unsigned traits) {
    if (a11yTraits_ == traits) return;
    a11yTraits_ = traits;
    accessibilityChanged();
  }
  // A container's own reading order in place of the geometric one; views no longer alive are skipped.
  const std::optional<std::vector<std::weak_ptr<View>>>& accessibilityElementsSetting() const {
    return a11yElements_;
  }
  void setAccessibilityElements(std::optional<std::vector<std::weak_ptr<View>>> elements) {
    a11yElements_ = std::move(elements);
  }
  // Hides this view's tree from the reader while it stays drawn (a picture that only decorates).
  bool accessibilityElementsHidden() const { return a11yHidden_; }
  void setAccessibilityElementsHidden(bool hidden) { a11yHidden_ = hidden; }
  // While a modal view is on screen, only its elements are read (an alert over a screen).
  bool accessibilityViewIsModal() const { return a11yModal_ || isAccessibilityModalByDefault(); }
  void setAccessibilityViewIsModal(bool modal) { a11yModal_ = modal; }

  // What a reader is told of this view (its name, value, text) changed: the view's own setters say so,
  // never a screen, and the reader's bridge, while there is one, tells the reader of this object alone.
  void accessibilityChanged();
  static void observeAccessibility(std::function<void(View&)> observer);

  // What the view's kind gives when nothing is set.
  virtual bool isAccessibilityElementByDefault() const { return false; }
  virtual std::string defaultAccessibilityLabel() const { return {}; }
  // Nullopt: no value at all (a secure field), as against an empty one.
  virtual std::optional<std::string> defaultAccessibilityValue() const { return std::string(); }
  virtual unsigned defaultAccessibilityTraits() const { return 0; }
  virtual std::string defaultAccessibilityHint() const { return {}; }
  virtual bool isAccessibilityModalByDefault() const { return false; }
  // Where an adjustable element stands among its values (the dots' page, the chosen segment): the number a
  // reader follows beside the value's words. Nullopt: no place of its own.
  struct AccessibilityPlace {
    int index = 0;
    int count = 0;
  };
  virtual std::optional<AccessibilityPlace> accessibilityPlace() const { return std::nullopt; }
  // Whether arrow keys move between the elements inside (a list, a tab bar, a grid of points).
  virtual bool groupsAccessibilityElements() const { return a11yGroups_; }
  void setGroupsAccessibilityElements(bool groups) { a11yGroups_ = groups; }
  // Actions of the reader. Activation returns false to let a tap at the element's centre act, as a
  // finger's would; adjusting and escaping return whether they did anything.
  virtual bool accessibilityActivate() { return false; }
  virtual bool accessibilityIncrement() { return false; }
  virtual bool accessibilityDecrement() { return false; }
  virtual bool accessibilityPerformEscape() { return false; }
  // ---- end of accessibility

 protected:
  // A window answers itself; every other view null. Window overrides this and isWindow.
  virtual std::shared_ptr<Window> selfAsWindow() const { return nullptr; }
  // Called when the bounds size changed (frame or bounds), before marking layout.
  virtual void boundsSizeDidChange(Size oldSize) { (void)oldSize; }

 private:
  // Marks `r` (in this view's coordinates) where it lands on screen, through its superviews' clips.
  void markOnScreen(Rect r) const;
  // The top of the tree when it is a window, else null.
  const View* windowRoot() const;
  void insertAt(const std::shared_ptr<View>& view, std::size_t index);
  void detachFromSuperview();
  void notifyWillMoveToWindow(Window* newWindow);
  void notifyDidMoveToWindow();
  void resignFirstResponderInTree();
  void resizeSubviews(Size oldSize);
  void setSizeAndMark(Size oldSize);

  Rect bounds_;
  Point origin_;  // of the frame; kept rather than the centre so set frames read back exactly
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<Responder> owningResponder_;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool opaque_ = true;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  bool needsLayout_ = true;
  bool autoresizesSubviews_ = true;
  unsigned autoresizingMask_ = Autoresizing::none;
  ContentMode contentMode_ = ContentMode::scaleToFill;
  int tag_ = 0;
  int displayRequests_ = 0;
  std::string accessibilityIdentifier_;
  std::string accessibilityLabel_;
  // ---- Accessibility settings (see the block above).
  std::optional<bool> a11yIsElement_;
  std::optional<std::string> a11yValue_;
  std::string a11yHint_;
  std::optional<unsigned> a11yTraits_;
  std::optional<std::vector<std::weak_ptr<View>>> a11yElements_;
  bool a11yHidden_ = false;
  bool a11yModal_ = false;
  bool a11yGroups_ = false;
  // ---- end of accessibility
  Layer layer_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

}  // namespace ui
