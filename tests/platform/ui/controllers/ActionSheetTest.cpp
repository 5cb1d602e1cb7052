/*
 * Shows action sheets in a test window and checks the numbering of their buttons, their layout and
 * what the delegate hears. Indexes follow the order of the buttons, and the same index is reported
 * for the click and for the dismissal. The tests tap at real positions in the window, so layout
 * and touch delivery take part as well. The dismissal is told once the clock has been advanced
 * past the animation.
 */
#include "platform/ui/controllers/ActionSheet.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"

namespace ui::testing {
namespace {

// Both calls go into one list, so a test can check their order as well as their indexes.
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
  // Gives the sheets a view that is already in the window to be shown from.
  void SetUp() override {
    ControllerTest::SetUp();
    root_ = screen("R");
    window_->setRootViewController(root_);
  }
  // Returns the first match, or null when no button has the title; callers check for null before
  // they use a button's position.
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
  // The indexes come out as 删除 0, 保证担保 1, 财产抵押 2 and 取消 3, although the cancel title is passed
  // before the others.
  auto sheet = ActionSheet::create("请选择担保方式", delegate_, "取消", "删除", {"保证担保", "财产抵押"});
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "财产抵押");
  // Four buttons end at index 3, so 4 is past the end and gives an empty title rather than an
  // error.
  EXPECT_EQ(sheet->buttonTitleAtIndex(4), "");
}

TEST_F(ActionSheetTest, AddedButtonsKeepTheirOrderAndAnyCanBecomeDestructive) {
  auto sheet = ActionSheet::create("", delegate_);
  sheet->addButtonWithTitle("债权转让");
  sheet->addButtonWithTitle("标详情");
  // Adding returns the new button's index: the third one gets 2.
  int last = sheet->addButtonWithTitle("取消");
  sheet->setDestructiveButtonIndex(last);
  EXPECT_EQ(last, 2);
  // The title 取消 does not make a button the cancel button; with none given at creation the index
  // stays -1.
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
  // With no destructive button the others start at 0, so 拍照 is 0 and this one is 1.
  auto library = buttonTitled(*sheet, "从手机相册选择");
  ASSERT_TRUE(library);
  sendTap(window_, centerInWindow(library));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"clicked 1"}));
  // The sheet leaves the window within the tap, while the delegate hears of the dismissal only
  // after the duration has passed.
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
  // Both frames are converted to window coordinates, so that they can be compared with each other
  // and with the window's height.
  Rect frame = cancel->convertRectToView(cancel->bounds(), window_.get());
  EXPECT_DOUBLE_EQ(frame.maxY(), window_->bounds().height() - ActionSheet::kMargin);
  auto other = buttonTitled(*sheet, "标记为未读");
  Rect otherFrame = other->convertRectToView(other->bounds(), window_.get());
  EXPECT_DOUBLE_EQ(frame.minY() - otherFrame.maxY(), ActionSheet::kMargin);
}

// The choice in force now (a pick list's option selected now) carries a check mark at its button's end,
// beside its title, which stays the option's own; a tap on the mark is a tap on the button.
TEST_F(ActionSheetTest, TheMarkedButtonShowsACheckMarkAtItsEndAndATapOnItChoosesIt) {
  auto sheet =
      ActionSheet::create("", delegate_, "取消", std::nullopt, {"请选择银行", "工商银行", "农业银行"});
  EXPECT_EQ(sheet->markedButtonIndex(), -1);
  EXPECT_EQ(sheet->markLabel(), nullptr);
  // The buttons run from 0 to 3, so 9 is refused and the mark stays unset.
  sheet->setMarkedButtonIndex(9);
  EXPECT_EQ(sheet->markedButtonIndex(), -1) << "no such button";
  sheet->setMarkedButtonIndex(1);
  sheet->showInView(root_->view());
  auto marked = buttonTitled(*sheet, "工商银行");
  ASSERT_TRUE(marked);
  auto mark = sheet->markLabel();
  ASSERT_TRUE(mark);
  // The mark is a child of the button and lies in its right half, which is why a tap at the mark's
  // centre can count as the button's.
  EXPECT_EQ(mark->superview(), marked);
  EXPECT_EQ(mark->text(), "✓");
  EXPECT_EQ(marked->currentTitle(), "工商银行");
  EXPECT_GT(mark->frame().minX(), marked->bounds().width() / 2);
  EXPECT_LE(mark->frame().maxX(), marked->bounds().width());
  for (const char* other : {"请选择银行", "农业银行", "取消"})
    EXPECT_TRUE(buttonTitled(*sheet, other)->subviews().size() < marked->subviews().size()) << other;
  sendTap(window_, centerInWindow(mark));
  // 请选择银行 is 0, so the marked 工商银行 reports 1.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"clicked 1"}));
}

}  // namespace
}  // namespace ui::testing
