#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

class JLAdPageViewDelegate {
 public:
  virtual ~JLAdPageViewDelegate() = default;
  // The image with that number (0 for the first of the list) was tapped.
  virtual void didSelectPageViewWithNumber(int number) = 0;
};

// The banner row of the home page: full-size images that page sideways, advance by themselves and wrap
// round endlessly both ways, with a dot indicator and taps reported by number.
//
// For n >= 2 images the scroll view holds n + 2 pages: the last image, images 0 to n - 1, the first
// image again. Whenever the offset runs onto one of the two copies' outer sides it jumps, without
// animation, to the same picture at the other end. A single image sits on the pager itself and never
// moves; no images leave the pager empty.
//
// The advance timer runs only while the pager is in a window, so a screen that is covered or gone does
// not keep paging (and the timer never keeps the pager alive); it starts afresh when the pager returns.
class JLAdPageView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kDefaultDuration = 3.0;
  // The indicator's centre sits this far above the pager's bottom edge.
  static constexpr double kIndicatorBottomOffset = 15;

  static std::shared_ptr<JLAdPageView> initPageViewFrame(ui::Rect frame);
  static std::shared_ptr<JLAdPageView> create(ui::Rect frame = {}) { return initPageViewFrame(frame); }
  explicit JLAdPageView(ui::Rect frame = {});

  const std::vector<std::string>& imageArray() const { return imageArray_; }
  // Image names, or addresses while isRemoteImage() holds. Replaces every page, the indicator and the
  // timer.
  void setImageArray(std::vector<std::string> images);
  bool isRemoteImage() const { return isRemoteImage_; }
  // Takes effect at the next setImageArray.
  void setIsRemoteImage(bool remote) { isRemoteImage_ = remote; }
  // Seconds between advances; 0 means kDefaultDuration.
  double duration() const { return duration_; }
  void setDuration(double seconds);
  std::shared_ptr<JLAdPageViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JLAdPageViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Null until the first setImageArray.
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  // The image views of the current set in page order: n + 2 of them in the scroll view for two images
  // or more, the one on the pager for a single image, none for none.
  const std::vector<std::shared_ptr<ui::ImageView>>& pageImageViews() const { return pages_; }
  bool isTimerRunning() const { return timer_.isValid(); }

  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewWillBeginDragging(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ui::ScrollView>& scrollView,
                                              bool decelerate) override;

  void willMoveToWindow(ui::Window* newWindow) override;
  void didMoveToWindow() override;

 private:
  std::shared_ptr<ui::ImageView> makePage(const std::string& text, ui::Rect frame);
  void restartTimer();
  void advance();
  void tapped();
  void indicatorChanged();

  std::vector<std::string> imageArray_;
  bool isRemoteImage_ = false;
  double duration_ = 0;
  std::weak_ptr<JLAdPageViewDelegate> delegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<ui::ImageView>> pages_;
  // The single image's view lies on the pager, not in the scroll view.
  std::shared_ptr<ui::ImageView> singleImageView_;
  base::Timer timer_;
};
