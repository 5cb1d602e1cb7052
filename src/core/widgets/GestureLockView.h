#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"

class GestureLockView;

// Hears of the strokes drawn on a grid. A passcode is the numbers of the taken nodes, in the order
// taken, joined by "," ("0,4,8").
class GestureLockViewDelegate {
 public:
  virtual ~GestureLockViewDelegate() = default;
  // The first node of a stroke was taken; the passcode is that node alone.
  virtual void gestureLockViewDidBeginWithPasscode(GestureLockView& view, const std::string& passcode) {
    (void)view;
    (void)passcode;
  }
  // The finger lifted after taking at least one node.
  virtual void gestureLockViewDidEndWithPasscode(GestureLockView& view, const std::string& passcode) {
    (void)view;
    (void)passcode;
  }
  // The system cancelled the touch after at least one node was taken.
  virtual void gestureLockViewDidCanceledWithPasscode(GestureLockView& view, const std::string& passcode) {
    (void)view;
    (void)passcode;
  }
};

// The grid on which an unlock pattern is drawn: nodes in rows inside an inset grid area, a stroke that
// takes the nodes the finger touches, and a line through the taken nodes on to the finger. It knows
// nothing of stored patterns: it reports each stroke and returns to its empty state at once.
class GestureLockView : public ui::View {
 public:
  static constexpr double kDefaultNodeSide = 60;
  static constexpr double kDefaultLineWidth = 16;

  static std::shared_ptr<GestureLockView> create(ui::Rect frame = {});
  static std::shared_ptr<GestureLockView> initWithFrame(ui::Rect frame) { return create(frame); }
  explicit GestureLockView(ui::Rect frame = {});

  // Setting a new count rebuilds the nodes; the same count keeps them.
  std::size_t numberOfGestureNodes() const { return numberOfGestureNodes_; }
  void setNumberOfGestureNodes(std::size_t count);
  std::size_t gestureNodesPerRow() const { return gestureNodesPerRow_; }
  void setGestureNodesPerRow(std::size_t perRow);

  // A node image larger than the nodes enlarges every node to it; a smaller one leaves them as they are.
  const std::shared_ptr<ui::Image>& normalGestureNodeImage() const { return normalGestureNodeImage_; }
  void setNormalGestureNodeImage(std::shared_ptr<ui::Image> image);
  const std::shared_ptr<ui::Image>& selectedGestureNodeImage() const { return selectedGestureNodeImage_; }
  void setSelectedGestureNodeImage(std::shared_ptr<ui::Image> image);

  ui::Color lineColor() const { return lineColor_; }
  void setLineColor(const ui::Color& color);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  ui::EdgeInsets contentInsets() const { return contentInsets_; }
  void setContentInsets(const ui::EdgeInsets& insets);

  std::shared_ptr<GestureLockViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureLockViewDelegate> delegate) { delegate_ = std::move(delegate); }

  ui::Size buttonSize() const { return buttonSize_; }
  void setButtonSize(ui::Size size);
  // All nodes in number order; a node's tag is its number.
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  // The nodes taken by the current stroke, in the order taken.
  const std::vector<std::shared_ptr<ui::Button>>& selectedButtons() const { return selectedButtons_; }
  // The last finger position in grid-area coordinates; (-1, -1) while no stroke runs.
  ui::Point trackedLocationInContentView() const { return trackedLocationInContentView_; }

  // A new image of `size` points at scale 1, filled with the colour.
  static std::shared_ptr<ui::Image> imageWithColorSize(const ui::Color& color, ui::Size size);
  // The first node, in number order, whose frame holds the point (grid-area coordinates); null if none.
  std::shared_ptr<ui::Button> buttonContainsThePoint(ui::Point point) const;
  // The passcode of the taken nodes.
  std::string passcode() const;
  // The line as drawn now, in this view's coordinates: the centres of the taken nodes in order, then the
  // finger's position. Empty while no node is taken.
  std::vector<ui::Point> linePoints() const;

  // A stroke without a finger, for a screen reader or the keyboard: the node is taken as a finger
  // passing over it would take it; the last node taken, chosen again, ends the stroke as the finger
  // lifting does. False for a node already taken earlier in the stroke.
  bool takeNodeWithoutTouch(const std::shared_ptr<ui::Button>& node);

  void layoutSubviews() override;
  // The line, beneath the grid area, so the node images cover it where they overlap.
  void drawRect(const ui::Rect& rect) const override;
  void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;
  void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;
  void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;
  void touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;

 private:
  void lockViewInitialize();
  void takeNode(const std::shared_ptr<ui::Button>& node);
  // Reports the stroke (end or cancel) and returns to the empty state.
  void finishStroke(bool cancelled);
  void redraw();

  std::size_t numberOfGestureNodes_ = 0;
  std::size_t gestureNodesPerRow_ = 3;
  std::shared_ptr<ui::Image> normalGestureNodeImage_;
  std::shared_ptr<ui::Image> selectedGestureNodeImage_;
  ui::Color lineColor_ = ui::Color::blackColor().withAlpha(0.3);
  double lineWidth_ = kDefaultLineWidth;
  std::shared_ptr<ui::View> contentView_;
  ui::EdgeInsets contentInsets_;
  std::weak_ptr<GestureLockViewDelegate> delegate_;
  ui::Size buttonSize_{kDefaultNodeSide, kDefaultNodeSide};
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::vector<std::shared_ptr<ui::Button>> selectedButtons_;
  ui::Point trackedLocationInContentView_{-1, -1};
};
