#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/RefreshView.h"

namespace ui {

// The pull-down strip above a list's content: pulling the content down past it and letting go starts a
// refresh.
class RefreshHeader : public RefreshView {
 public:
  // Adds a header to the scroll view in place of one it had; `action` runs each time refreshing begins.
  static std::shared_ptr<RefreshHeader> addToScrollView(const std::shared_ptr<ScrollView>& scrollView,
                                                        std::function<void()> action);
  // The target-action form: the action runs while the target lives.
  template <class T, class C>
  static std::shared_ptr<RefreshHeader> addToScrollViewWithTargetAction(
      const std::shared_ptr<ScrollView>& scrollView, const std::shared_ptr<T>& target, void (C::*action)()) {
    return addToScrollView(scrollView, [weak = std::weak_ptr<T>(target), action] {
      if (auto t = weak.lock()) ((*t).*action)();
    });
  }
  // The header of the scroll view, or null.
  static std::shared_ptr<RefreshHeader> headerOf(const std::shared_ptr<ScrollView>& scrollView);

  RefreshHeader();

 protected:
  double pulledDistance(const ScrollView& scrollView) const override;
  void growInset(ScrollView& scrollView, double amount) override;
  void revealInScrollView(ScrollView& scrollView) override;
  void place(ScrollView& scrollView) override;
};

}  // namespace ui
