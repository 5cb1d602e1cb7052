#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/Control.h"

namespace ui {

// Segments side by side, one selected. A tap on another enabled segment selects it and sends
// value-changed (a momentary control sends it for every tap); selecting in code sends nothing.
class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& items = {});
  explicit SegmentedControl(const std::vector<std::string>& items = {});

  int numberOfSegments() const { return static_cast<int>(segments_.size()); }
  void setTitleForSegmentAtIndex(const std::string& title, int index);
  std::string titleForSegmentAtIndex(int index) const;
  void setImageForSegmentAtIndex(std::shared_ptr<Image> image, int index);
  std::shared_ptr<Image> imageForSegmentAtIndex(int index) const;
  void insertSegmentWithTitleAtIndexAnimated(const std::string& title, int index, bool animated);
  void removeSegmentAtIndexAnimated(int index, bool animated);
  void removeAllSegments();
  void setEnabledForSegmentAtIndex(bool enabled, int index);
  bool isEnabledForSegmentAtIndex(int index) const;
  // 0 shares the width left over equally.
  void setWidthForSegmentAtIndex(double width, int index);
  double widthForSegmentAtIndex(int index) const;

  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool m) {
    momentary_ = m;
    markDamaged();
  }
  // Font and colour of the titles per state (normal, selected).
  void setTitleTextAttributesForState(const TextAttributes& attributes, unsigned state);
  TextAttributes titleTextAttributesForState(unsigned state) const;

  // Where segment `index` lies in the bounds.
  Rect rectForSegmentAtIndex(int index) const;
  int segmentAtPoint(Point point) const;

  // Accessibility: what a reader says of it.
  // One adjustable element whose value is the selected segment; the arrows choose as a tap would.
  bool isAccessibilityElementByDefault() const override { return true; }
  // A choice in a form is named by its caption beside it (性别), its value the segment chosen.
  std::string defaultAccessibilityLabel() const override;
  std::optional<std::string> defaultAccessibilityValue() const override;
  std::optional<AccessibilityPlace> accessibilityPlace() const override;
  unsigned defaultAccessibilityTraits() const override;
  bool accessibilityIncrement() override { return chooseSegmentBy(1); }
  bool accessibilityDecrement() override { return chooseSegmentBy(-1); }

  Size sizeThatFits(Size size) const override;
  std::vector<std::string> shownTexts() const override;
  std::optional<Rect> rectShowingText(const std::string& text) const override;
  void paintContent(ContentPainter& painter) const override { painter.paintSegmentedControl(*this); }

 protected:
  void touchUpInsideAt(Point point) override;

 private:
  // Selects the next enabled segment that way and says so, as a tap on it does.
  bool chooseSegmentBy(int step);
  struct Segment {
    std::string title;
    std::shared_ptr<Image> image;
    bool enabled = true;
    double width = 0;
  };
  std::vector<Segment> segments_;
  int selected_ = kNoSegment;
  bool momentary_ = false;
  std::map<unsigned, TextAttributes> titleAttributes_;
};

}  // namespace ui
