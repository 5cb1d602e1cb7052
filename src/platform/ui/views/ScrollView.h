#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/View.h"

namespace ui {

class ScrollView;

// Told of scrolling. Velocities are in points per millisecond along the content offset, as the platform
// reports them.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>& scrollView) {
    (void)scrollView;
  }
  virtual void scrollViewWillEndDraggingWithVelocityTargetContentOffset(
      const std::shared_ptr<ScrollView>& scrollView, Point velocity, Point& targetContentOffset) {
    (void)scrollView;
    (void)velocity;
    (void)targetContentOffset;
  }
  virtual void scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ScrollView>& scrollView,
                                                      bool decelerate) {
    (void)scrollView;
    (void)decelerate;
  }
  virtual void scrollViewWillBeginDecelerating(const std::shared_ptr<ScrollView>& scrollView) {
    (void)scrollView;
  }
  virtual void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& scrollView) {
    (void)scrollView;
  }
  virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>& scrollView) {
    (void)scrollView;
  }
  virtual bool scrollViewShouldScrollToTop(const std::shared_ptr<ScrollView>& scrollView) {
    (void)scrollView;
    return true;
  }
  virtual void scrollViewDidScrollToTop(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
};

// Watches a scroll view beside its delegate (pull-to-refresh header and footer).
class ScrollViewObserver {
 public:
  virtual ~ScrollViewObserver() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool decelerate) {
    (void)scrollView;
    (void)decelerate;
  }
  virtual void scrollViewContentSizeDidChange(ScrollView& scrollView) { (void)scrollView; }
  // The wheel turned on by `delta` points past the end of content that cannot move that way any more.
  // Returns whether the observer took the turn (a list's footer loads its next page, as a drag past
  // the end does).
  virtual bool scrollViewWheeledPastEnd(ScrollView& scrollView, Point delta) {
    (void)scrollView;
    (void)delta;
    return false;
  }
};

// A view whose bounds origin is the content offset. Offsets change at once; an animated change tells the
// delegate of its end after the animation's time on the clock. A finger drag is simulated by
// beginDragging, dragBy and endDragging (the touch dispatcher does this for swipes); the deceleration
// that follows ends at once.
class ScrollView : public View {
 public:
  static std::shared_ptr<ScrollView> create(Rect frame = {});
  explicit ScrollView(Rect frame = {});

  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset) { setContentOffsetAnimated(offset, false); }
  virtual void setContentOffsetAnimated(Point offset, bool animated);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& inset) { scrollIndicatorInsets_ = inset; }
  void scrollRectToVisibleAnimated(const Rect& rect, bool animated);

  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool p) { pagingEnabled_ = p; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool d) { directionalLock_ = d; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }

  bool isDragging() const { return dragging_; }
  bool isTracking() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // An animated offset change whose end has not been told yet.
  bool isScrollingAnimated() const { return scrollAnimation_.isValid(); }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void addObserver(std::weak_ptr<ScrollViewObserver> observer);
  void removeObserver(const ScrollViewObserver* observer);

  // The range the offset rests in: from minus the top and left insets to the content's far edge plus
  // the bottom and right insets.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // A finger drag. The content follows the finger; past an edge it goes half as far when the view
  // bounces and not at all when it does not.
  void beginDragging();
  void dragBy(Point fingerDelta);
  // `velocity` is the finger's, in points per second. The view decelerates to rest: to the page in the
  // direction of the swipe when paging, back inside the range when it was pulled past an edge.
  void endDragging(Point fingerVelocity);
  // The whole swipe at once: begin, move the finger by `translation` in `steps` moves over `duration`
  // seconds, end with the finger's speed.
  void simulateSwipe(Point translation, double duration = 0.2, int steps = 8);
  // The status-bar tap.
  void scrollToTop();
  // The wheel or touchpad over the view: moves the content by `delta` within its range. Where it cannot
  // move that way any more, the observers hear of the turn past the end instead. Returns whether the
  // content moved or an observer took the turn.
  bool scrollByWheel(Point delta);

  // Whether its content has anything a footer pages after: any content here; a table only its rows
  // (its header, a "暂无记录" strip say, is no row).
  virtual bool hasContentRows() { return contentSize().height > 0; }

  void setBounds(const Rect& bounds) override;
  bool takesTouchesItself() const override { return true; }
  ScrollView* contentScroller() override { return this; }
  const ScrollView* contentScroller() const override { return this; }
  // A scroll view keeps the touches of its content to itself; they go no further up the chain.
  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;

  // Seconds an animated offset change takes.
  static constexpr double kScrollAnimationDuration = 0.3;

 protected:
  std::shared_ptr<ScrollView> self() { return sharedFromThisAs<ScrollView>(); }
  // Called after each change of the offset, before the delegate hears of it.
  virtual void contentOffsetDidChange() {}

 private:
  Point clamped(Point offset) const;
  template <class F>
  void notifyObservers(F f);

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets scrollIndicatorInsets_;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  bool scrollEnabled_ = true;
  bool scrollsToTop_ = true;
  bool directionalLock_ = false;
  bool delaysContentTouches_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStartOffset_;
  Point dragFinger_;  // finger travel since the drag began
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
  base::Timer scrollAnimation_;
  std::uint64_t offsetChanges_ = 0;
};

}  // namespace ui
