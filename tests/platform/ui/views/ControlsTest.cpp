/*
 * Covers four small controls: a switch, a segmented control, a page control and a spinner. The
 * first three are put in the root view and tapped at root coordinates, with actions recording the
 * value they read from the sender. A tap that changes the value must report it after the change,
 * while setting it in code stays silent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"

namespace ui {
namespace {

class ControlsTest : public testing::UiTest {};

TEST_F(ControlsTest, SwitchFlipsOnATapBeforeItsTargetsHearAndNotWhenSetInCode) {
  // The 10 × 10 asked for is ignored: a switch keeps its fixed size and takes just its position
  // from the rect.
  auto sw = Switch::create(Rect(200, 10, 10, 10));
  EXPECT_EQ(sw->frame().size, Switch::kSize);
  root_->addSubview(sw);
  std::vector<bool> seen;
  sw->addAction([&](Control& c) { seen.push_back(static_cast<Switch&>(c).isOn()); },
                ControlEvents::valueChanged);
  sendTap(root_, {210, 20});
  advance(1);
  sendTap(root_, {210, 20});
  // Silent, so the list below still ends with the false of the second tap.
  sw->setOn(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(sw->isOn());
}

TEST_F(ControlsTest, SegmentedControlSelectsTheTappedSegmentOnceAndSkipsDisabledOnes) {
  auto seg = SegmentedControl::create({"全部", "收入", "支出"});
  seg->setFrame(Rect(10, 10, 300, 30));
  root_->addSubview(seg);
  EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  std::vector<int> changes;
  seg->addAction(
      [&](Control& c) { changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
      ControlEvents::valueChanged);
  sendTap(root_, {160, 20});  // middle segment: 110..210 in the control
  advance(1);
  sendTap(root_, {160, 20});  // again: no change
  seg->setEnabledForSegmentAtIndex(false, 2);
  advance(1);
  // 300 in the root is 290 in the control, inside the disabled third segment at 200..300.
  sendTap(root_, {300, 20});
  seg->setSelectedSegmentIndex(0);  // in code: silent
  EXPECT_EQ(changes, (std::vector<int>{1}));
  EXPECT_EQ(seg->rectForSegmentAtIndex(2), Rect(200, 0, 100, 30));
  seg->setMomentary(true);
  advance(1);
  // Segment 0 was already chosen just above, yet the tap on it is reported: a momentary control
  // reports repeated taps too.
  sendTap(root_, {20, 20});
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(ControlsTest, PageControlSizesForItsPagesAndStepsTowardsTheTappedSide) {
  // Three dots of 7 and two gaps of 9: 21 + 18 = 39. Dot 1 therefore starts at 7 + 9 = 16.
  EXPECT_EQ(PageControl::sizeForNumberOfPages(3), (Size{39, 37}));
  auto pc = PageControl::create(Rect(100, 100, 39, 37));
  pc->setNumberOfPages(3);
  root_->addSubview(pc);
  std::vector<int> pages;
  pc->addAction([&](Control& c) { pages.push_back(static_cast<PageControl&>(c).currentPage()); },
                ControlEvents::valueChanged);
  // The control spans 100..139, so 135 is on its right side and steps forward; 101 further down is
  // on the left and steps back.
  sendTap(root_, {135, 118});
  advance(1);
  sendTap(root_, {135, 118});
  advance(1);
  sendTap(root_, {135, 118});  // already on the last page: nothing
  advance(1);
  sendTap(root_, {101, 118});
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 1}));
  pc->setCurrentPage(7);
  // Three pages end at index 2, and a higher number is held to that.
  EXPECT_EQ(pc->currentPage(), 2);
  EXPECT_EQ(pc->rectForDotAtIndex(1), Rect(16, 15, 7, 7));
  pc->setNumberOfPages(1);
  pc->setHidesForSinglePage(true);
  EXPECT_FALSE(pc->showsDots());
}

TEST_F(ControlsTest, ActivityIndicatorHidesWhileStopped) {
  auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::whiteLarge);
  EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  spinner->setHidesWhenStopped(false);
  // Turning the option off shows the spinner at once, though it is still stopped.
  EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
}  // namespace ui
