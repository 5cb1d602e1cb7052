/*
 * Checks the grey hint label of a text view: its frame, when it hides and returns, whose edits it
 * follows and how a screen reader names the view. The hint follows the text-change notification,
 * not the text itself, so typing and deleting move it while setText alone does not. Tests that
 * type or look for text on screen put their views up through showTextView; those about frames or
 * release make a bare view.
 */
#include "core/widgets/PlaceholderTextView.h"

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"

namespace {

class PlaceholderTextViewTest : public testing::AppTest {
 protected:
  // A text view on a screen in a window, as the guarantee form places its descriptions.
  std::shared_ptr<PlaceholderTextView> showTextView(ui::Rect frame = ui::Rect(10, 100, 300, 80)) {
    auto view = PlaceholderTextView::create(frame);
    // The screen is made on the first call and reused after that, so two views made in one test
    // stand on the same screen.
    if (!screen_) {
      screen_ = ui::ViewController::create();
      showInWindow(screen_);
    }
    screen_->view()->addSubview(view);
    return view;
  }

  // Looks at the text as well as the hidden flag, because a label that is not hidden but has no
  // text shows nothing.
  bool hintShows(const PlaceholderTextView& view) const {
    return !view.PlaceholderLabel()->isHidden() && !view.PlaceholderLabel()->text().empty();
  }

  std::shared_ptr<ui::ViewController> screen_;
};

TEST_F(PlaceholderTextViewTest, HintLabelIsAOneLineGreyLabelAtTheTopAsWideAsTheViewLessTen) {
  for (ui::Size screenSize : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    ui::Screen::main().setSize(screenSize);
    // The view is 20 narrower than the screen and the label 10 narrower than the view, hence the
    // 30 below: a screen of 320 gives a view of 300 and a label of 290.
    auto view = PlaceholderTextView::create(ui::Rect(10, 0, screenSize.width - 20, 80));
    auto label = view->PlaceholderLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), ui::Rect(5, -1, screenSize.width - 30, 30)) << screenSize;
    EXPECT_EQ(label->font(), ui::Font::systemFontOfSize(12));
    EXPECT_EQ(label->textColor(), ui::Color::lightGrayColor());
    EXPECT_EQ(view->placeholderColor(), ui::Color::lightGrayColor());
    EXPECT_EQ(label->superview().get(), view.get());
  }
}

TEST_F(PlaceholderTextViewTest, TypingHidesTheHintAndDeletingTheLastCharacterShowsItAgain) {
  auto view = showTextView();
  view->setPlaceholder("请描述担保能力");
  EXPECT_TRUE(driver().showsText("请描述担保能力"));

  ASSERT_TRUE(driver().type(view, "房"));
  EXPECT_FALSE(driver().showsText("请描述担保能力"));
  ASSERT_TRUE(view->deleteBackward());
  EXPECT_TRUE(driver().showsText("请描述担保能力"));
}

TEST_F(PlaceholderTextViewTest, TextSetInCodeMovesTheHintOnlyWhenTheChangeIsPosted) {
  auto view = showTextView();
  view->setPlaceholder("请输入");
  view->setText("已填写");
  EXPECT_TRUE(hintShows(*view)) << "no notification, no change";
  // Posted by hand with the view as sender, since an observing view listens for its own changes
  // and not for those of others.
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification",
                                                 static_cast<const ui::View*>(view.get()), {});
  EXPECT_FALSE(hintShows(*view));
}

TEST_F(PlaceholderTextViewTest, EmptyHintHidesTheLabelAndALaterHintWaitsForTheNextEdit) {
  auto view = showTextView();
  view->setPlaceholder("");
  EXPECT_TRUE(view->PlaceholderLabel()->isHidden());
  // Setting a hint does not unhide a label that an empty hint has hidden. Visibility is decided
  // again at the next edit.
  view->setPlaceholder("企业基本情况");
  EXPECT_FALSE(driver().showsText("企业基本情况"));

  // Typing and deleting one character leaves the text empty as before, but supplies the edit that
  // brings the label back.
  ASSERT_TRUE(driver().type(view, "a"));
  ASSERT_TRUE(view->deleteBackward());
  EXPECT_TRUE(driver().showsText("企业基本情况"));
}

TEST_F(PlaceholderTextViewTest, EachViewHearsOnlyItsOwnEdits) {
  auto first = showTextView(ui::Rect(10, 100, 300, 60));
  auto second = showTextView(ui::Rect(10, 200, 300, 60));
  first->setPlaceholder("个人担保");
  second->setPlaceholder("企业担保");
  second->setText("已填写");  // set in code: its hint stays until its own next edit
  ASSERT_TRUE(driver().type(first, "x"));
  EXPECT_FALSE(hintShows(*first));
  // The second view already holds text, so hearing the first one's edit would hide its hint. That
  // the hint still shows proves the edits are kept apart.
  EXPECT_TRUE(hintShows(*second)) << "the first view's edit is not the second's";
}

TEST_F(PlaceholderTextViewTest, ALaterColourReachesTheHint) {
  auto view = showTextView();
  view->setPlaceholderColor(ui::Color::redColor());
  EXPECT_EQ(view->PlaceholderLabel()->textColor(), ui::Color::redColor());
}

// Taking 10 from a width of 0 would give -10, so the label's width has to stop at 0. Setting a
// hint afterwards merely has to work without failing.
TEST_F(PlaceholderTextViewTest, AViewOfNoWidthGetsAHintOfNoWidth) {
  auto view = PlaceholderTextView::create(ui::Rect(0, 0, 0, 0));
  EXPECT_EQ(view->PlaceholderLabel()->frame().size.width, 0);
  view->setPlaceholder("提示");
}

TEST_F(PlaceholderTextViewTest, AReleasedViewStopsObservingAndLeavesItsLabel) {
  auto view = PlaceholderTextView::create(ui::Rect(0, 0, 100, 50));
  view->setText("有内容");  // an edit heard now would hide the label
  // Holding the label keeps it alive after the view is gone, so its state can still be examined.
  auto label = view->PlaceholderLabel();
  // Kept as a bare address to name the sender later; the test does not dereference it once the
  // view is released.
  const ui::View* sender = view.get();
  view.reset();
  EXPECT_EQ(label->superview(), nullptr);
  // A later change posted with the same address reaches nobody.
  base::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification", sender, {});
  EXPECT_FALSE(label->isHidden());
}

}  // namespace

namespace {

TEST_F(PlaceholderTextViewTest, TheReaderNamesItByItsHintUnlessTheScreenNamesIt) {
  auto view = showTextView();
  view->setPlaceholder("请详细描述每个担保人的情况");
  auto elements = ui::accessibilityElementsInside(*screen_->view());
  // Must be an assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(elements.size(), 1u) << "the hint is not read a second time on its own";
  EXPECT_EQ(elements[0].label, "请详细描述每个担保人的情况");
  // A label set by the screen takes precedence over the hint, which stays in place as the
  // placeholder.
  view->setAccessibilityLabel("担保人情况");
  EXPECT_EQ(ui::accessibilityElementsInside(*screen_->view())[0].label, "担保人情况");
}

}  // namespace
