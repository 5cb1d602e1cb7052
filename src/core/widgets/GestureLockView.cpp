/*
 * Turns touches over a grid of buttons into strokes. Touch events and reader activations both take
 * nodes through takeNode, which appends to selectedButtons_, while trackedLocationInContentView_
 * holds the loose end of the line. linePoints joins the two, and drawRect paints the result on the
 * next display pass. Lifting, cancelling or choosing the last node again leads to finishStroke,
 * which reports the passcode and then clears both. Setters that affect geometry only ask for
 * layout, and layoutSubviews alone works out where the nodes stand.
 */
#include "core/widgets/GestureLockView.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "core/widgets/PictureButtonLabels.h"
#include "platform/ui/graphics/GraphicsContext.h"

namespace {

// A node of the grid: a reader's activation takes it as a finger passing over it would.
class GestureNode : public ui::Button {
 public:
  GestureNode() : ui::Button(ui::Rect(), ui::ButtonType::custom) {}
  bool accessibilityActivate() override {
    // The node's direct parent is the grid's content view, so the search climbs until it meets the
    // grid. A node outside any grid answers false.
    for (auto up = superview(); up; up = up->superview()) {
      if (auto grid = std::dynamic_pointer_cast<GestureLockView>(up)) {
        // The grid decides, even to take nothing: a tap in its place would start a stroke of its own.
        grid->takeNodeWithoutTouch(sharedFromThisAs<ui::Button>());
        return true;
      }
    }
    return false;
  }
};

}  // namespace

namespace {

// Where the node at `index` of `count` along one axis starts. With a single node on the axis there is no
// gap to share, so the node stands in the middle instead of dividing by zero.
double nodeOffset(double extent, double node, std::size_t count, std::size_t index) {
  // For an extent of 300 and a node of 60 this gives 240 / 2 = 120.
  if (count < 2) return std::floor(static_cast<float>((extent - node) / 2));
  // The first node touches the near edge and the last one the far edge, with equal gaps between.
  // For an extent of 300 and three nodes of 60 the gap is (300 - 180) / 2 = 60 and the starts are
  // 0, 120 and 240. If the nodes don't fit, the gap turns negative and they overlap: an extent of
  // 150 gives a gap of -15 and starts of 0, 45 and 90.
  const double gap = (extent - static_cast<double>(count) * node) / static_cast<double>(count - 1);
  return std::floor(static_cast<float>(static_cast<double>(index) * (gap + node)));
}

}  // namespace

std::shared_ptr<GestureLockView> GestureLockView::create(ui::Rect frame) {
  return std::make_shared<GestureLockView>(frame);
}

GestureLockView::GestureLockView(ui::Rect frame) : View(frame) {
  lockViewInitialize();
}

// The order matters: the content view must exist before nodes are added to it, the button size
// before the default images are made at that size, and the images before the nodes that are given
// them.
void GestureLockView::lockViewInitialize() {
  setBackgroundColor(ui::Color::clearColor());
  // The arrows walk the grid's points as the finger would.
  setGroupsAccessibilityElements(true);
  lineColor_ = ui::Color::blackColor().withAlpha(0.3);
  lineWidth_ = kDefaultLineWidth;
  contentInsets_ = {};

  contentView_ = ui::View::create(bounds().inset(contentInsets_));
  contentView_->setBackgroundColor(ui::Color::clearColor());
  addSubview(contentView_);

  buttonSize_ = {kDefaultNodeSide, kDefaultNodeSide};
  setNormalGestureNodeImage(imageWithColorSize(ui::Color::greenColor(), buttonSize_));
  setSelectedGestureNodeImage(imageWithColorSize(ui::Color::redColor(), buttonSize_));
  // The count field starts at 0, so this call gets past the setter's equality check and builds the
  // first nodes.
  setNumberOfGestureNodes(9);
  gestureNodesPerRow_ = 3;
  selectedButtons_.clear();
  trackedLocationInContentView_ = {-1, -1};
}

void GestureLockView::setNumberOfGestureNodes(std::size_t count) {
  if (count == numberOfGestureNodes_) return;
  numberOfGestureNodes_ = count;
  // The content view holds the old nodes as well as buttons_, so they have to leave it explicitly
  // or they would stay on screen beneath the new ones.
  for (auto& node : buttons_) node->removeFromSuperview();
  // A stroke cannot go on over nodes that are gone.
  selectedButtons_.clear();
  // The stroke is dropped without a report: neither the end nor the cancel callback runs here.
  trackedLocationInContentView_ = {-1, -1};

  std::vector<std::shared_ptr<ui::Button>> nodes;
  nodes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto node = std::make_shared<GestureNode>();
    node->setFrame(ui::Rect(ui::Point{}, buttonSize_));
    // The tag counts from 0 and goes into the passcode, while the spoken label below counts from
    // 1, so the node read out as 1 appears as "0" in the code.
    node->setTag(static_cast<int>(i));
    // The grid tracks every touch itself.
    node->setUserInteractionEnabled(false);
    node->setAccessibilityLabel(std::string(PictureButtonLabels::kGesturePointBefore) +
                                std::to_string(i + 1) + PictureButtonLabels::kGesturePointAfter);
    node->setBackgroundColor(ui::Color::clearColor());
    node->setImageForState(normalGestureNodeImage_, ui::ControlState::normal);
    node->setImageForState(selectedGestureNodeImage_, ui::ControlState::selected);
    contentView_->addSubview(node);
    nodes.push_back(std::move(node));
  }
  buttons_ = std::move(nodes);
  // Until the layout pass every new node sits at the origin of the content view.
  setNeedsLayout();
  redraw();
}

void GestureLockView::setGestureNodesPerRow(std::size_t perRow) {
  gestureNodesPerRow_ = perRow;
  setNeedsLayout();
}

void GestureLockView::setNormalGestureNodeImage(std::shared_ptr<ui::Image> image) {
  if (image == normalGestureNodeImage_) return;
  normalGestureNodeImage_ = std::move(image);
  // Each side grows on its own and never shrinks here: nodes of 60 by 60 given an image of 80 by
  // 40 become 80 by 60. A null image leaves the size as it is.
  if (normalGestureNodeImage_) {
    buttonSize_ = {std::max(buttonSize_.width, normalGestureNodeImage_->size().width),
                   std::max(buttonSize_.height, normalGestureNodeImage_->size().height)};
  }
  for (auto& node : buttons_) node->setImageForState(normalGestureNodeImage_, ui::ControlState::normal);
  setNeedsLayout();
}

void GestureLockView::setSelectedGestureNodeImage(std::shared_ptr<ui::Image> image) {
  if (image == selectedGestureNodeImage_) return;
  selectedGestureNodeImage_ = std::move(image);
  if (selectedGestureNodeImage_) {
    buttonSize_ = {std::max(buttonSize_.width, selectedGestureNodeImage_->size().width),
                   std::max(buttonSize_.height, selectedGestureNodeImage_->size().height)};
  }
  for (auto& node : buttons_) node->setImageForState(selectedGestureNodeImage_, ui::ControlState::selected);
  setNeedsLayout();
}

// The line of a stroke under way shows the change at once.
void GestureLockView::setLineColor(const ui::Color& color) {
  lineColor_ = color;
  redraw();
}

void GestureLockView::setLineWidth(double width) {
  lineWidth_ = width;
  redraw();
}

void GestureLockView::setContentInsets(const ui::EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

// Unlike the image setters, this can also make the nodes smaller. A later image larger than this
// size enlarges them again.
void GestureLockView::setButtonSize(ui::Size size) {
  buttonSize_ = size;
  setNeedsLayout();
}

std::shared_ptr<ui::Image> GestureLockView::imageWithColorSize(const ui::Color& color, ui::Size size) {
  return ui::Image::filled(color, size, 1.0);
}

std::shared_ptr<ui::Button> GestureLockView::buttonContainsThePoint(ui::Point point) const {
  for (const auto& node : buttons_) {
    // A point in the gap between nodes matches none. Where nodes overlap, the lower number wins.
    if (node->frame().contains(point)) return node;
  }
  return nullptr;
}

std::string GestureLockView::passcode() const {
  std::string text;
  // The tags are joined in the order taken, not in grid order, so the same nodes drawn backwards
  // give a different code.
  for (const auto& node : selectedButtons_) {
    if (!text.empty()) text += ',';
    text += std::to_string(node->tag());
  }
  return text;
}

std::vector<ui::Point> GestureLockView::linePoints() const {
  std::vector<ui::Point> points;
  if (selectedButtons_.empty()) return points;
  for (const auto& node : selectedButtons_) {
    // Node centres are in content view coordinates but the line is drawn by this view, so without
    // the conversion it would be off by the insets.
    points.push_back(contentView_->convertPointToView(node->center(), this));
  }
  // A coordinate of -1 marks that there is no finger position, and the line then ends at the last
  // node.
  if (trackedLocationInContentView_.x != -1 && trackedLocationInContentView_.y != -1) {
    points.push_back(contentView_->convertPointToView(trackedLocationInContentView_, this));
  }
  return points;
}

void GestureLockView::layoutSubviews() {
  const ui::Rect b = bounds();
  // Insets wider than the view leave an empty grid area rather than one of negative size.
  contentView_->setFrame(ui::Rect(b.x() + contentInsets_.left, b.y() + contentInsets_.top,
                                  std::max(0.0, b.width() - (contentInsets_.left + contentInsets_.right)),
                                  std::max(0.0, b.height() - (contentInsets_.top + contentInsets_.bottom))));

  const std::size_t count = buttons_.size();
  if (count == 0) return;
  // No nodes per row would put every node in a row of its own; one per row says that plainly.
  const std::size_t columns = std::max<std::size_t>(gestureNodesPerRow_, 1);
  // Rounded up so that a part-filled last row counts: 10 nodes in 3 columns need 4 rows.
  const auto rows = static_cast<std::size_t>(
      std::ceil(static_cast<float>(static_cast<double>(count) / static_cast<double>(columns))));
  const ui::Size area = contentView_->bounds().size;
  const double w = buttonSize_.width;
  const double h = buttonSize_.height;
  for (std::size_t i = 0; i < count; ++i) {
    // Nodes fill row by row. With 3 columns, node 7 goes to column 7 % 3 = 1 and row 7 / 3 = 2.
    const double x = nodeOffset(area.width, w, columns, i % columns);
    const double y = nodeOffset(area.height, h, rows, i / columns);
    buttons_[i]->setFrame(ui::Rect(x, y, w, h));
  }
}

// Activating nodes 0, 4, 8 and then 8 again reports a begin with "0" and an end with "0,4,8". A
// node that is not in this grid, such as one left from before a rebuild, is refused.
bool GestureLockView::takeNodeWithoutTouch(const std::shared_ptr<ui::Button>& node) {
  if (std::find(buttons_.begin(), buttons_.end(), node) == buttons_.end()) return false;
  // The delegate may drop the last outside reference to this grid, and redraw still has to run on
  // it afterwards.
  auto protector = shared_from_this();
  if (!selectedButtons_.empty() && selectedButtons_.back() == node) {
    finishStroke(false);
    return true;
  }
  if (std::find(selectedButtons_.begin(), selectedButtons_.end(), node) != selectedButtons_.end())
    return false;
  takeNode(node);
  // The loose end is put on the node itself, so no tail runs on from it.
  trackedLocationInContentView_ = node->center();
  if (selectedButtons_.size() == 1) {
    if (auto d = delegate()) d->gestureLockViewDidBeginWithPasscode(*this, std::to_string(node->tag()));
  }
  redraw();
  return true;
}

// Callers check for duplicates where they need to, as this appends without looking. The selected
// flag and the list must change together, because finishStroke resets the flag only on nodes in
// the list.
void GestureLockView::takeNode(const std::shared_ptr<ui::Button>& node) {
  node->setSelected(true);
  selectedButtons_.push_back(node);
}

void GestureLockView::touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
  (void)event;
  if (touches.empty()) return;
  const ui::Point point = touches.anyObject().locationInView(contentView_.get());
  auto node = buttonContainsThePoint(point);
  // A touch that lands between nodes starts nothing yet; the first node reached by a later move
  // begins the stroke.
  if (!node) return;
  auto protector = shared_from_this();
  takeNode(node);
  trackedLocationInContentView_ = point;
  if (auto d = delegate()) d->gestureLockViewDidBeginWithPasscode(*this, std::to_string(node->tag()));
}

void GestureLockView::touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
  (void)event;
  if (touches.empty()) return;
  const ui::Point point = touches.anyObject().locationInView(contentView_.get());
  // Outside the grid area the move is ignored, so the line keeps ending at the last point inside.
  if (!contentView_->bounds().contains(point)) return;
  auto protector = shared_from_this();
  auto node = buttonContainsThePoint(point);
  // Only the reported point is tested, not the path since the previous event, so a node jumped
  // over between two events is not taken. Passing over a taken node again changes nothing but the
  // end of the line.
  if (node && std::find(selectedButtons_.begin(), selectedButtons_.end(), node) == selectedButtons_.end()) {
    takeNode(node);
    if (selectedButtons_.size() == 1) {
      if (auto d = delegate()) d->gestureLockViewDidBeginWithPasscode(*this, std::to_string(node->tag()));
    }
  }
  trackedLocationInContentView_ = point;
  redraw();
}

void GestureLockView::touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
  (void)touches;
  (void)event;
  finishStroke(false);
}

void GestureLockView::touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
  (void)touches;
  (void)event;
  finishStroke(true);
}

void GestureLockView::finishStroke(bool cancelled) {
  // The delegate may take this grid off the screen and release it.
  auto protector = shared_from_this();
  // A touch that took no node ends silently. The report comes before the clearing, so the delegate
  // can still read the taken nodes from the view.
  if (!selectedButtons_.empty()) {
    if (auto d = delegate()) {
      const std::string code = passcode();
      if (cancelled) {
        d->gestureLockViewDidCanceledWithPasscode(*this, code);
      } else {
        d->gestureLockViewDidEndWithPasscode(*this, code);
      }
    }
  }
  // If the delegate rebuilt the nodes during the report, the list is already empty and this loop
  // does nothing.
  for (auto& node : selectedButtons_) node->setSelected(false);
  selectedButtons_.clear();
  trackedLocationInContentView_ = {-1, -1};
  redraw();
}

void GestureLockView::redraw() {
  setNeedsDisplay();
}

void GestureLockView::drawRect(const ui::Rect& rect) const {
  (void)rect;
  cairo_t* cr = ui::GraphicsContext::current();
  const std::vector<ui::Point> points = linePoints();
  if (!cr || points.empty()) return;
  cairo_save(cr);
  // Cairo does not keep the current path in its saved state, so any path left over from earlier
  // drawing is dropped here.
  cairo_new_path(cr);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  cairo_set_source_rgba(cr, lineColor_.red, lineColor_.green, lineColor_.blue, lineColor_.alpha);
  cairo_set_line_width(cr, lineWidth_);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The whole line is one stroke, so a translucent colour stays even where segments cross or join.
  // Stroking each segment separately would darken those spots.
  cairo_stroke(cr);
  cairo_restore(cr);
}
