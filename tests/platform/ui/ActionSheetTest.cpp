/*
 * Checks how an action sheet numbers its buttons, lays them out and reports a tap. Each test
 * builds a sheet, and those about layout or taps show it in the root screen's view and find
 * buttons by title. Positions are compared in window coordinates, the same ones a simulated tap
 * uses. Delegate calls land in a recorder, read once before and once after the dismissal time has
 * been advanced.
 */
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "platform/ui/TouchDispatch.h"

namespace ui::testing {
namespace {

// Writes both callbacks into one list, so a single comparison checks their order, their number and
// the index each one carried.
class SheetRecorder : public ActionSheetDelegate {
 public:
  void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override {
    calls.push_back("clicked " + std::to_string(index));
  }
  void actionSheetDidDismissWithButtonIndex(ActionSheet&, int index) override {
    calls.push_back("dismissed " + std::to_string(index));
  }
  std::vector<std::string> calls;
};

class ActionSheetTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    root_ = screen("R");
    window_->setRootViewController(root_);
  }
  // Gives the first button with this title, or null when there is none; centerInWindow
  // dereferences its argument, so a title must exist before its button is measured or tapped.
  std::shared_ptr<Button> buttonTitled(const ActionSheet& sheet, const std::string& title) {
    for (auto& b : sheet.buttons()) {
      if (b->currentTitle() == title) return b;
    }
    return nullptr;
  }
  std::shared_ptr<RecordingController> root_;
  std::shared_ptr<SheetRecorder> delegate_ = std::make_shared<SheetRecorder>();
};

TEST_F(ActionSheetTest, MadeWithTitlesDestructiveComesFirstAndCancelLast) {
  auto sheet = ActionSheet::create("请选择担保方式", delegate_, "取消", "删除", {"保证担保", "财产抵押"});
  // The indices run destructive 0, others 1 and 2, cancel 3; index 4 is past the end and gives an
  // empty title instead of failing.
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "财产抵押");
  EXPECT_EQ(sheet->buttonTitleAtIndex(4), "");
}

TEST_F(ActionSheetTest, AddedButtonsKeepTheirOrderAndAnyCanBecomeDestructive) {
  auto sheet = ActionSheet::create("", delegate_);
  sheet->addButtonWithTitle("债权转让");
  sheet->addButtonWithTitle("标详情");
  int last = sheet->addButtonWithTitle("取消");
  sheet->setDestructiveButtonIndex(last);
  EXPECT_EQ(last, 2);
  // A button merely titled like a cancel button does not count as one: no cancel title was given
  // at creation, so the index stays -1.
  EXPECT_EQ(sheet->cancelButtonIndex(), -1);
  sheet->showInView(root_->view());
  auto cancel = buttonTitled(*sheet, "取消");
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->currentTitleColor(), Color::rgb255(255, 59, 48));
  // Without a cancel button the last one stays in line under the others.
  EXPECT_GT(centerInWindow(cancel).y, centerInWindow(buttonTitled(*sheet, "标详情")).y);
}

TEST_F(ActionSheetTest, TapTellsTheClickAtOnceAndTheDismissalAfterItsAnimation) {
  auto sheet = ActionSheet::create("选择图片", delegate_, "取消", std::nullopt, {"拍照", "从手机相册选择"});
  sheet->showInView(root_->view());
  EXPECT_TRUE(sheet->isVisible());
  auto library = buttonTitled(*sheet, "从手机相册选择");
  ASSERT_TRUE(library);
  sendTap(window_, centerInWindow(library));
  // Without a destructive button the other titles start at 0, so the second one is 1. The sheet
  // has already left its window here, though the dismissal is reported only once the time has
  // passed.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"clicked 1"}));
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->window(), nullptr);
  advance(ActionSheet::kDismissDuration);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
}

TEST_F(ActionSheetTest, CancelButtonSitsApartAtTheBottom) {
  auto sheet = ActionSheet::create("", delegate_, "取消", std::nullopt, {"标记为未读"});
  sheet->showInView(root_->view());
  auto cancel = buttonTitled(*sheet, "取消");
  ASSERT_TRUE(cancel);
  // The buttons may have different parents, so both frames are converted to the window before
  // their edges are compared.
  Rect frame = cancel->convertRectToView(cancel->bounds(), window_.get());
  EXPECT_DOUBLE_EQ(frame.maxY(), window_->bounds().height() - ActionSheet::kMargin);
  auto other = buttonTitled(*sheet, "标记为未读");
  Rect otherFrame = other->convertRectToView(other->bounds(), window_.get());
  EXPECT_DOUBLE_EQ(frame.minY() - otherFrame.maxY(), ActionSheet::kMargin);
}

}  // namespace
}  // namespace ui::testing
