#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

namespace ui {

// What the pull-to-refresh header and footer share: a strip at one end of a scroll view that starts
// refreshing when the user drags the content past it and lets go, or when told to. Starting to refresh
// runs the action at once and keeps the strip in view (the scroll view's inset grows by its height);
// ending gives the inset back.
class RefreshView : public View, public ScrollViewObserver {
 public:
  enum class State { idle, pulling, refreshing };
  static constexpr double kHeight = 64;

  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return state_ == State::refreshing; }
  State state() const { return state_; }
  // How many times refreshing began, for tests.
  int refreshCount() const { return refreshCount_; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<Label> stateLabel() const { return stateLabel_; }

  void scrollViewDidScroll(ScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool decelerate) override;
  void scrollViewContentSizeDidChange(ScrollView& scrollView) override;

 protected:
  RefreshView(std::string idleText, std::string pullingText, std::string refreshingText);
  void attach(const std::shared_ptr<ScrollView>& scrollView);
  // How far the content is dragged past this strip's end of the scroll view (negative when not).
  virtual double pulledDistance(const ScrollView& scrollView) const = 0;
  // Grows (or, with a negative amount, shrinks) the scroll view's inset at this strip's end.
  virtual void growInset(ScrollView& scrollView, double amount) = 0;
  // Brings the strip into view once the inset has grown.
  virtual void revealInScrollView(ScrollView& scrollView) = 0;
  virtual void place(ScrollView& scrollView) = 0;

 private:
  void setState(State state);

  State state_ = State::idle;
  int refreshCount_ = 0;
  std::function<void()> action_;
  std::weak_ptr<ScrollView> scrollView_;
  std::string idleText_;
  std::string pullingText_;
  std::string refreshingText_;
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
};

}  // namespace ui
