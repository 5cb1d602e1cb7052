#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/RefreshView.h"

namespace ui {

// The pull-up strip under a list's content: pulling the content up past it and letting go starts
// loading more, and so does the wheel turned on down at the list's end (a desktop list has no drag).
//
// clang-format off
//   footer \ wheel past the end | down                         | up, or sideways
//   idle, shown (rows above)    | refreshing: loads, shows it  | not taken
//   hidden (no rows)            | not taken                    | not taken
//   refreshing                  | taken, nothing more          | not taken
// clang-format on
// ("Not taken" lets the wheel go on to a scroll view around the list.)
class RefreshFooter : public RefreshView {
 public:
  static std::shared_ptr<RefreshFooter> addToScrollView(const std::shared_ptr<ScrollView>& scrollView,
                                                        std::function<void()> action);
  template <class T, class C>
  static std::shared_ptr<RefreshFooter> addToScrollViewWithTargetAction(
      const std::shared_ptr<ScrollView>& scrollView, const std::shared_ptr<T>& target, void (C::*action)()) {
    return addToScrollView(scrollView, [weak = std::weak_ptr<T>(target), action] {
      if (auto t = weak.lock()) ((*t).*action)();
    });
  }
  static std::shared_ptr<RefreshFooter> footerOf(const std::shared_ptr<ScrollView>& scrollView);

  RefreshFooter();

  bool scrollViewWheeledPastEnd(ScrollView& scrollView, Point delta) override;

 protected:
  double pulledDistance(const ScrollView& scrollView) const override;
  void growInset(ScrollView& scrollView, double amount) override;
  void revealInScrollView(ScrollView& scrollView) override;
  void place(ScrollView& scrollView) override;
};

}  // namespace ui
