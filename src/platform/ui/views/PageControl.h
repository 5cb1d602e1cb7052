#pragma once

#include <memory>
#include <optional>

#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/Control.h"

namespace ui {

// A row of dots, one per page, the current one lit. A tap right of the middle moves to the next page,
// left of it to the previous one, and sends value-changed when the page changed.
class PageControl : public Control {
 public:
  static std::shared_ptr<PageControl> create(Rect frame = {});
  explicit PageControl(Rect frame = {});

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  // Clamped to the pages.
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool h) {
    hidesForSinglePage_ = h;
    markDamaged();
  }
  Color pageIndicatorTintColor() const { return pageTint_.value_or(Color::colorWithWhiteAlpha(1, 0.2)); }
  void setPageIndicatorTintColor(std::optional<Color> c) {
    pageTint_ = c;
    markDamaged();
  }
  Color currentPageIndicatorTintColor() const { return currentTint_.value_or(Color::whiteColor()); }
  void setCurrentPageIndicatorTintColor(std::optional<Color> c) {
    currentTint_ = c;
    markDamaged();
  }

  // Dots of 7 points 9 points apart, 37 points high.
  static Size sizeForNumberOfPages(int pages);
  Size sizeThatFits(Size size) const override;
  void paintContent(ContentPainter& painter) const override { painter.paintPageControl(*this); }
  // Where dot `index` is drawn in the bounds.
  Rect rectForDotAtIndex(int index) const;
  // Whether anything is drawn (not when there is one page and it hides for a single page).
  bool showsDots() const { return pages_ > 1 || (pages_ == 1 && !hidesForSinglePage_); }

  // Accessibility: what a reader says of it.
  bool isAccessibilityElementByDefault() const override { return showsDots(); }
  std::string defaultAccessibilityLabel() const override { return "页码"; }
  std::optional<std::string> defaultAccessibilityValue() const override;
  std::optional<AccessibilityPlace> accessibilityPlace() const override;
  unsigned defaultAccessibilityTraits() const override;
  bool accessibilityIncrement() override { return turnPageBy(1); }
  bool accessibilityDecrement() override { return turnPageBy(-1); }

  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 9;

 protected:
  void touchUpInsideAt(Point point) override;

 private:
  bool turnPageBy(int step);
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSinglePage_ = false;
  std::optional<Color> pageTint_;
  std::optional<Color> currentTint_;
};

}  // namespace ui
