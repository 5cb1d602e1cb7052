/*
 * Drives a pattern-lock grid with simulated fingers and keys, then checks what it lays out, draws
 * and reports. `show` puts a full-screen grid in a window and lays it out; the helpers turn node
 * numbers and grid-area points into window points, touch sequences feed these to the window, and a
 * recording delegate collects the callbacks. Node frames are meaningful only after a layout pass,
 * so tests change insets, images or counts first, lay out, and only then read frames or aim at
 * nodes. Tests that need no window create a grid directly and lay it out themselves.
 */
#include "core/widgets/GestureLockView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/graphics/Screen.h"
#include "support/DamageCheck.h"

namespace {

using ui::Point;

// Flattens each callback to one string, its kind followed by the passcode, so a single vector
// comparison checks which callbacks came, in what order and with which nodes. The passcode lists
// node tags joined by commas: a stroke over nodes 0 and 4 leaves "begin 0" and "end 0,4".
class RecordingLockDelegate : public GestureLockViewDelegate {
 public:
  void gestureLockViewDidBeginWithPasscode(GestureLockView&, const std::string& passcode) override {
    events.push_back("begin " + passcode);
  }
  void gestureLockViewDidEndWithPasscode(GestureLockView&, const std::string& passcode) override {
    events.push_back("end " + passcode);
  }
  void gestureLockViewDidCanceledWithPasscode(GestureLockView&, const std::string& passcode) override {
    events.push_back("cancel " + passcode);
  }
  std::vector<std::string> events;
};

// The unlock screen's grid insets for a screen of W x H points.
ui::EdgeInsets unlockInsets(double w, double h) {
  // Insets run top, left, bottom, right. Only a height of exactly 480 takes this branch: at 320 x
  // 480 it gives 265, 53, 10, 53, which leaves an area of 214 x 205.
  if (h == 480) return {h / 2 + 25, 0.15 * w + 5, 10, 0.15 * w + 5};
  return {h / 2 + 30, 0.15 * w, 30, 0.15 * w};
}

// A full-screen grid with the unlock screen's insets in a window of its own, 320 x 568 unless told.
class GestureLockViewTest : public testing::AppTest {
 protected:
  // May be called again within a test: the window and the grid are replaced, while `delegate_`
  // stays and keeps the events recorded so far.
  void show(ui::Size screen = {320, 568}) {
    ui::Screen::main().setSize(screen);
    auto controller = ui::ViewController::create();
    window_ = showInWindow(controller);
    lock_ = GestureLockView::create(ui::Rect(0, 0, screen.width, screen.height));
    lock_->setContentInsets(unlockInsets(screen.width, screen.height));
    lock_->setDelegate(delegate_);
    controller->view()->addSubview(lock_);
    // Gives the nodes their frames. `nodeCentre` reads those frames, so a touch aimed before this
    // pass would miss its node.
    window_->layoutIfNeeded();
  }

  // The centre of node `n` in the window, from the nodes' frames.
  Point nodeCentre(int n) const {
    // A null target view converts to window coordinates, the space in which the touch sequences
    // take their points.
    return lock_->contentView()->convertPointToView(lock_->buttons()[static_cast<std::size_t>(n)]->center(),
                                                    nullptr);
  }
  // A point of the grid area in the window.
  Point inArea(double x, double y) const { return lock_->contentView()->convertPointToView({x, y}, nullptr); }

  // Finger down at the first point, through the others, lifted at the last.
  void stroke(const std::vector<Point>& path) {
    // The path must hold at least one point. With exactly one the loop below does nothing and the
    // stroke is a tap.
    ui::TouchSequence touch(window_, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) touch.moveTo(path[i]);
    touch.end();
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<GestureLockView> lock_;
  // Made once per test object, so each test starts with no events.
  std::shared_ptr<RecordingLockDelegate> delegate_ = std::make_shared<RecordingLockDelegate>();
};

TEST_F(GestureLockViewTest, NodesSpreadFromEdgeToEdgeOfTheGridAreaOnEachScreen) {
  struct Case {
    ui::Size screen;
    ui::Rect area;
    double xs[3];
    double ys[3];
  };
  // Worked for the first row: the insets 314, 48, 30, 48 leave 224 x 224; three nodes of 60 take
  // 180, the two gaps share the other 44, and nodes start every 60 + 22 = 82. Fractions are
  // dropped from the final position, not from the gap: on the 480 screen the vertical gap is 12.5,
  // so the rows start at 72.5, kept as 72, and at 145, where a shortened gap would give 144.
  const Case cases[] = {
      {{320, 568}, {48, 314, 224, 224}, {0, 82, 164}, {0, 82, 164}},
      {{320, 480}, {53, 265, 214, 205}, {0, 77, 154}, {0, 72, 145}},
      {{375, 667}, {56.25, 363.5, 262.5, 273.5}, {0, 101, 202}, {0, 106, 213}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen);
    show(c.screen);
    EXPECT_EQ(lock_->contentView()->frame(), c.area);
    ASSERT_EQ(lock_->buttons().size(), 9u);
    for (int i = 0; i < 9; ++i) {
      const auto& node = lock_->buttons()[static_cast<std::size_t>(i)];
      // Nodes are numbered row by row from the top left, so node 5 is in column 5 % 3 = 2 and row
      // 5 / 3 = 1. The passcodes are built from these numbers.
      EXPECT_EQ(node->tag(), i);
      EXPECT_EQ(node->frame(), ui::Rect(c.xs[i % 3], c.ys[i / 3], 60, 60)) << "node " << i;
    }
  }
}

TEST_F(GestureLockViewTest, TapOnTheCentreNodeBeginsAndEndsWithItAlone) {
  show();
  stroke({nodeCentre(4)});
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"begin 4", "end 4"}));
}

TEST_F(GestureLockViewTest, StrokesReportTheNodesTheFingerTouchedInOrder) {
  struct Case {
    const char* name;
    std::vector<Point> path;  // grid-area points; node centres stand at 30, 112 and 194
    std::vector<std::string> events;
  };
  // On the 320 x 568 screen the nodes cover 0 to 60, 82 to 142 and 164 to 224 on both axes, so a
  // coordinate of 71 or 153 lies in a gap. The first case shows that the begin callback waits for
  // the first node taken, not for the finger going down.
  const Case cases[] = {
      {"starts between nodes, then crosses node 3",
       {{71, 71}, {71, 100}, {30, 112}, {30, 130}},
       {"begin 3", "end 3"}},
      {"revisited node counts once",
       {{30, 30}, {112, 30}, {194, 30}, {112, 30}, {112, 112}},
       {"begin 0", "end 0,1,2,4"}},
      {"goes round node 4 without touching it",
       {{30, 30}, {30, 71}, {71, 71}, {153, 71}, {153, 153}, {194, 194}},
       {"begin 0", "end 0,8"}},
      {"the diagonal", {{30, 30}, {112, 112}, {194, 194}}, {"begin 0", "end 0,4,8"}},
      {"never touches a node", {{71, 71}, {153, 71}, {153, 153}}, {}},
  };
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One grid and one delegate serve all cases, so the events of the previous stroke have to go
    // first. The checks after the stroke also prove that the grid is ready for the next one.
    delegate_->events.clear();
    std::vector<Point> path;
    for (Point p : c.path) path.push_back(inArea(p.x, p.y));
    stroke(path);
    EXPECT_EQ(delegate_->events, c.events);
    EXPECT_TRUE(lock_->selectedButtons().empty());
    for (const auto& node : lock_->buttons()) EXPECT_FALSE(node->isSelected()) << node->tag();
    // A point of (-1, -1) stands for no finger being tracked.
    EXPECT_EQ(lock_->trackedLocationInContentView(), (Point{-1, -1}));
  }
}

TEST_F(GestureLockViewTest, LineRunsThroughTakenNodesOnToTheFinger) {
  show();
  // Counted before the finger goes down, so the comparison below covers the touch-down alone.
  const int displaysBefore = lock_->displayRequests();
  ui::TouchSequence touch(window_, nodeCentre(0));
  // The finger down alone asks for no drawing: the node shows its selected image at once.
  EXPECT_TRUE(lock_->buttons()[0]->isSelected());
  EXPECT_EQ(lock_->displayRequests(), displaysBefore);
  touch.moveTo(nodeCentre(1));
  // x = 150 falls in the gap between the second and third columns. No further node is taken, and
  // the finger itself becomes the last point of the line.
  touch.moveTo(inArea(150, 100));
  const std::vector<Point> line = lock_->linePoints();
  // The line is given in the grid view's coordinates, hence the area's origin of (48, 314) added
  // to each point. The view fills the window, so these equal window coordinates here.
  EXPECT_EQ(line, (std::vector<Point>{{48 + 30, 314 + 30}, {48 + 112, 314 + 30}, {48 + 150, 314 + 100}}));
  touch.end();
  EXPECT_TRUE(lock_->linePoints().empty());
}

// The line of a stroke under way takes a new colour or width at once, marked for the window's repaint.
TEST_F(GestureLockViewTest, TheLinesColourAndWidthRepaintTheLineUnderWay) {
  struct Case {
    const char* what;
    std::function<void(GestureLockView&)> change;
  };
  const Case cases[] = {
      {"colour", [](GestureLockView& lock) { lock.setLineColor(ui::Color::rgb255(220, 0, 0)); }},
      {"width", [](GestureLockView& lock) { lock.setLineWidth(4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the test environment by hand, so that each case begins with a new window and a
    // stroke of its own instead of the state left by the case before.
    TearDown();
    SetUp();
    const ui::View::DamageTracking tracking;
    show();
    // Seen on the black screen of the test.
    lock_->setLineColor(ui::Color::whiteColor());
    ui::TouchSequence touch(window_, nodeCentre(0));
    touch.moveTo(nodeCentre(4));
    touch.moveTo(inArea(150, 100));
    // The change has to run while the finger is still down, because lifting it empties the line
    // and would leave nothing to repaint.
    EXPECT_EQ(support::damageMissAfter([&] { c.change(*lock_); }), "");
    touch.end();
  }
}

TEST_F(GestureLockViewTest, LeavingTheGridAreaKeepsTheLastSegmentAndLiftingOutsideStillReports) {
  show();
  ui::TouchSequence touch(window_, nodeCentre(0));
  touch.moveTo(inArea(60, 10));
  // Counted after the move inside the area, so that only the move outside it is measured.
  const int displaysBefore = lock_->displayRequests();
  touch.moveTo(inArea(60, -40));  // above the grid area, still on the grid view
  // The tracked point stays at the last position inside the area, and the line's loose end stays
  // with it.
  EXPECT_EQ(lock_->trackedLocationInContentView(), (Point{60, 10}));
  EXPECT_EQ(lock_->displayRequests(), displaysBefore) << "a move outside the area changes nothing";
  EXPECT_EQ(lock_->linePoints().back(), (Point{48 + 60, 314 + 10}));
  touch.end();
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST_F(GestureLockViewTest, StrokeWithoutNodesReportsNothingButStillRedrawsAtItsEnd) {
  show();
  ui::TouchSequence touch(window_, inArea(71, 71));
  const int displaysBefore = lock_->displayRequests();
  // Lifting the finger asks for a drawing even though no node was taken; otherwise a stroke that
  // reports nothing could leave its traces on the screen.
  touch.end();
  EXPECT_TRUE(delegate_->events.empty());
  EXPECT_GT(lock_->displayRequests(), displaysBefore);
}

// A cancelled stroke reports through the cancel callback in place of the end callback, with the
// nodes taken up to then, and clears the selection just as a lifted finger does.
TEST_F(GestureLockViewTest, CancelledTouchReportsThePatternSoFarAndEmptiesTheGrid) {
  show();
  {
    ui::TouchSequence touch(window_, nodeCentre(6));
    touch.moveTo(nodeCentre(7));
    touch.cancel();
  }
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"begin 6", "cancel 6,7"}));
  EXPECT_TRUE(lock_->selectedButtons().empty());
  EXPECT_FALSE(lock_->buttons()[7]->isSelected());
}

TEST_F(GestureLockViewTest, NodeImagesOnlyEverEnlargeTheNodes) {
  struct Case {
    ui::Size image;
    ui::Size nodes;
  };
  // Each axis takes the larger of 60 and the image's own length, independently of the other: a 50
  // x 80 image gives nodes of 60 x 80.
  const Case cases[] = {{{40, 40}, {60, 60}}, {{70, 66}, {70, 66}}, {{50, 80}, {60, 80}}};
  for (const auto& c : cases) {
    auto lock = GestureLockView::create(ui::Rect(0, 0, 320, 568));
    auto normal = GestureLockView::imageWithColorSize(ui::Color::whiteColor(), c.image);
    auto selected = GestureLockView::imageWithColorSize(ui::Color::blueColor(), c.image);
    lock->setNormalGestureNodeImage(normal);
    lock->setSelectedGestureNodeImage(selected);
    lock->layoutIfNeeded();
    EXPECT_EQ(lock->buttonSize(), c.nodes) << c.image;
    EXPECT_EQ(lock->buttons()[8]->frame().size, c.nodes) << c.image;
    EXPECT_EQ(lock->buttons()[8]->imageForState(ui::ControlState::normal), normal);
    EXPECT_EQ(lock->buttons()[8]->imageForState(ui::ControlState::selected), selected);
  }
}

TEST_F(GestureLockViewTest, SameNodeCountKeepsTheNodesAndANewCountRebuildsThem) {
  auto lock = GestureLockView::create(ui::Rect(0, 0, 320, 320));
  // A copy of the list, not a reference. It keeps the nine old nodes alive after the rebuild, so
  // their missing superview can still be checked.
  const auto nine = lock->buttons();
  lock->setNumberOfGestureNodes(9);
  EXPECT_EQ(lock->buttons(), nine);

  lock->setNumberOfGestureNodes(4);
  lock->setGestureNodesPerRow(2);
  lock->layoutIfNeeded();
  ASSERT_EQ(lock->buttons().size(), 4u);
  EXPECT_EQ(lock->contentView()->subviews().size(), 4u);
  EXPECT_FALSE(nine[0]->superview());
  EXPECT_EQ(lock->buttons()[3]->tag(), 3);
  // Two nodes of 60 in a width of 320 leave one gap of 200, so the second column and the second
  // row start at 260.
  EXPECT_EQ(lock->buttons()[3]->frame(), ui::Rect(260, 260, 60, 60));
}

// Widths of 0, single rows or columns, no nodes and touches anywhere must neither crash nor place a
// node at a position that is not a number.
TEST_F(GestureLockViewTest, DegenerateGridsLayOutAndTakeTouchesWithoutFault) {
  struct Case {
    const char* name;
    ui::Rect frame;
    std::size_t nodes;
    std::size_t perRow;
    ui::EdgeInsets insets;
  };
  // The cases aim at the divisions in the layout: a single column or row has no gap to share the
  // spare length among, and 0 nodes per row gives no column at all. Insets of 80 on each side of a
  // 100-point view would leave a length of -60.
  const Case cases[] = {
      {"zero width", {0, 0, 0, 300}, 9, 3, {}},
      {"zero size", {0, 0, 0, 0}, 9, 3, {}},
      {"one node", {0, 0, 300, 300}, 1, 3, {}},
      {"one column", {0, 0, 300, 300}, 3, 1, {}},
      {"no nodes per row", {0, 0, 300, 300}, 9, 0, {}},
      {"one row", {0, 0, 300, 300}, 3, 3, {}},
      {"no nodes", {0, 0, 300, 300}, 0, 3, {}},
      {"insets wider than the view", {0, 0, 100, 100}, 9, 3, {80, 80, 80, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Screen::main().setSize({320, 568});
    auto controller = ui::ViewController::create();
    auto window = showInWindow(controller);
    auto lock = GestureLockView::create(c.frame);
    auto delegate = std::make_shared<RecordingLockDelegate>();
    lock->setDelegate(delegate);
    lock->setNumberOfGestureNodes(c.nodes);
    lock->setGestureNodesPerRow(c.perRow);
    lock->setContentInsets(c.insets);
    controller->view()->addSubview(lock);
    window->layoutIfNeeded();
    for (const auto& node : lock->buttons()) {
      EXPECT_TRUE(std::isfinite(node->frame().x()) && std::isfinite(node->frame().y())) << node->frame();
    }
    // The third point lies outside every frame in the table, and each stroke ends beyond the
    // window's edge, so touches that miss the grid are covered too.
    for (Point p : {Point{150, 150}, Point{1, 1}, Point{310, 560}}) {
      ui::TouchSequence touch(window, p);
      touch.moveTo({p.x + 30, p.y + 30});
      touch.moveTo({-50, -50});
      touch.end();
    }
    EXPECT_TRUE(lock->selectedButtons().empty());
    EXPECT_TRUE(lock->linePoints().empty());
  }
  // An empty touch set (no finger at all) is ignored.
  auto lock = GestureLockView::create(ui::Rect(0, 0, 300, 300));
  lock->touchesBeganWithEvent(ui::TouchSet(), nullptr);
  lock->touchesMovedWithEvent(ui::TouchSet(), nullptr);
  lock->touchesEndedWithEvent(ui::TouchSet(), nullptr);
  EXPECT_TRUE(lock->selectedButtons().empty());
}

TEST_F(GestureLockViewTest, SingleNodeColumnAndRowStandInTheMiddle) {
  // One column is centred across the width, (300 - 60) / 2 = 120, while its rows still spread over
  // the height: a gap of 10 puts them at 0, 70 and 140. One row is the mirror case, at y = (200 -
  // 60) / 2 = 70 with a node every 120.
  auto lock = GestureLockView::create(ui::Rect(0, 0, 300, 200));
  lock->setNumberOfGestureNodes(3);
  lock->setGestureNodesPerRow(1);
  lock->layoutIfNeeded();
  EXPECT_EQ(lock->buttons()[0]->frame(), ui::Rect(120, 0, 60, 60));
  EXPECT_EQ(lock->buttons()[2]->frame(), ui::Rect(120, 140, 60, 60));
  lock->setGestureNodesPerRow(3);
  lock->layoutIfNeeded();
  EXPECT_EQ(lock->buttons()[1]->frame(), ui::Rect(120, 70, 60, 60));
}

TEST_F(GestureLockViewTest, DrawnPatternMatchesItsReferencePicture) {
  show();
  window_->rootViewController()->view()->setBackgroundColor(ui::Color::rgb255(191, 46, 46));
  lock_->setNormalGestureNodeImage(ui::Image::named("gesture_node_normal.png"));
  lock_->setSelectedGestureNodeImage(ui::Image::named("gesture_node_selected1.png"));
  lock_->setLineColor(ui::Color::whiteColor().withAlpha(0.5));
  lock_->setLineWidth(8);
  // New node images can change the node size, so the frames are settled before the stroke is aimed
  // at them.
  window_->layoutIfNeeded();
  ui::TouchSequence touch(window_, nodeCentre(0));
  for (int n : {1, 2, 4, 6}) touch.moveTo(nodeCentre(n));
  touch.moveTo(inArea(150, 210));
  // Taken with the finger still down, since lifting it would clear the pattern. The last move
  // ended in the gap between nodes 7 and 8, so the picture also holds a loose end of the line.
  const std::string shot = driver().snapshot("gesture_grid_pattern.png");
  ASSERT_FALSE(shot.empty());
  const std::string golden =
      (std::filesystem::path(QINGLAN_GOLDEN_DIR) / "gesture_grid_pattern.png").string();
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden));
  touch.end();
}

// Without a finger: the arrows walk the points, Enter takes the one focused, and Enter on the last one
// taken ends the stroke as a lifted finger does.
TEST_F(GestureLockViewTest, TheKeyboardAloneDrawsAStrokeOverThePoints) {
  show();
  using Key = ui::KeyboardFocus::Key;
  // The spoken labels count from 1 and the passcodes from 0, so this label belongs to node 0.
  ASSERT_TRUE(driver().tabTo("第 1 个点"));
  EXPECT_TRUE(driver().pressKey(Key::activate));
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_EQ(driver().focusedElement()->label, "第 2 个点");
  EXPECT_TRUE(driver().pressKey(Key::activate));
  // Back on the first point, which is taken but is not the last one taken. Enter there must
  // neither add it again nor end the stroke.
  EXPECT_TRUE(driver().pressKey(Key::left));
  driver().pressKey(Key::activate);  // a point taken before in the stroke is not taken again
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_TRUE(driver().pressKey(Key::down));
  EXPECT_EQ(driver().focusedElement()->label, "第 5 个点");
  EXPECT_TRUE(driver().accessibilityElement("第 2 个点")->has(ui::AccessibilityTrait::selected));
  // The first Enter takes the fifth point and makes it the last one taken; the second, on the same
  // point, ends the stroke.
  EXPECT_TRUE(driver().pressKey(Key::activate));
  EXPECT_TRUE(driver().pressKey(Key::activate));
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"begin 0", "end 0,1,4"}));
  EXPECT_TRUE(lock_->selectedButtons().empty());
}

}  // namespace
