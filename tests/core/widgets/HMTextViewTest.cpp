/*
 * Checks a text view that shows a hint while it is empty: when the hint is visible, where it sits,
 * how it follows the font and colour, and how a screen reader names the view. Tests about visible
 * text or reading place the view in a window with `showTextView` and ask the driver or the
 * accessibility tree; the others create the view alone and read the hint's label directly. The
 * label's frame comes from the layout pass, so each test that measures it lays the view out after
 * setting the hint.
 */
#include "core/widgets/HMTextView.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

class HMTextViewTest : public testing::AppTest {
 protected:
  // A text view across the screen, as the feedback screen places it, in a window of its own that
  // replaces the one shown before.
  std::shared_ptr<HMTextView> showTextView() {
    // The driver looks for text on the screen, so a window left by an earlier case could answer
    // for the new one with its own hint.
    if (window_) window_->setHidden(true);
    const double width = ui::Screen::main().bounds().width();
    auto view = HMTextView::create(ui::Rect(10, 80, width - 20, 150));
    auto screen = ui::ViewController::create();
    screen->view()->addSubview(view);
    window_ = showInWindow(screen);
    return view;
  }

  std::shared_ptr<ui::Window> window_;
};

TEST_F(HMTextViewTest, StartsClearWithTheFourteenPointFontAndALightGreyHint) {
  auto view = HMTextView::create(ui::Rect(0, 0, 300, 100));
  EXPECT_EQ(view->backgroundColor(), ui::Color::clearColor());
  EXPECT_EQ(view->font(), ui::Font::systemFontOfSize(14));
  auto label = view->placehoderLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font(), ui::Font::systemFontOfSize(14));
  EXPECT_EQ(label->textColor(), ui::Color::lightGrayColor());
  // Zero lines means no limit, which lets a long hint wrap.
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(label->superview().get(), view.get());
}

TEST_F(HMTextViewTest, HintHidesWhileTheViewHoldsTextTypedComposedOrSet) {
  struct Case {
    const char* name;
    std::function<void(HMTextView&, testing::Driver&)> change;
    bool hintShows;
  };
  // Each way of changing the text is listed because the hint has to follow all of them, not only
  // typing. Pairs that end empty check that the hint returns. Text still being composed counts as
  // text too, although the input method has not committed it.
  const std::vector<Case> cases = {
      {"typing", [](HMTextView& v, testing::Driver& d) { d.type(v.shared_from_this(), "好"); }, false},
      {"typing then deleting",
       [](HMTextView& v, testing::Driver& d) {
         d.type(v.shared_from_this(), "好");
         v.deleteBackward();
       },
       true},
      {"setText", [](HMTextView& v, testing::Driver&) { v.setText("很好用"); }, false},
      {"setText empty after text",
       [](HMTextView& v, testing::Driver&) {
         v.setText("很好用");
         v.setText("");
       },
       true},
      {"setAttributedText",
       [](HMTextView& v, testing::Driver&) { v.setAttributedText(ui::AttributedString("意见")); }, false},
      {"an input method composing",
       [](HMTextView& v, testing::Driver&) {
         // Composing is done in a focused view, so the view takes the focus before it receives
         // marked text.
         v.becomeFirstResponder();
         v.setMarkedText("nihao");
       },
       false},
      {"an input method composing, then dropping it",
       [](HMTextView& v, testing::Driver&) {
         v.becomeFirstResponder();
         v.setMarkedText("nihao");
         v.setMarkedText("");
       },
       true},
  };
  for (const auto& c : cases) {
    auto view = showTextView();
    view->setPlacehoder("请输入你的宝贵意见");
    c.change(*view, driver());
    EXPECT_EQ(driver().showsText("请输入你的宝贵意见"), c.hintShows) << c.name;
    // Ends the editing of this case, so the next view does not start with the keyboard still up.
    driver().dismissKeyboard();
  }
}

TEST_F(HMTextViewTest, HintSitsFiveFromTheLeftAndEightFromTheTopAndWrapsToItsHeight) {
  const std::string hint = "请详细描述质押物的情况，包括名称、数量、购买时间、价值以及存放地点等信息";
  for (ui::Size screenSize : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    // Set before the view is made, because `showTextView` takes its width from the screen: 320
    // gives a view of 300 and a hint of 290.
    ui::Screen::main().setSize(screenSize);
    auto view = showTextView();
    view->setPlacehoder(hint);
    view->layoutIfNeeded();
    auto label = view->placehoderLabel();
    // The hint keeps 5 points free on both sides, hence 10 less than the view.
    const double width = view->bounds().width() - 10;
    EXPECT_EQ(label->frame().origin, (ui::Point{5, 8})) << screenSize;
    EXPECT_EQ(label->frame().size.width, width) << screenSize;
    // More than one and a half line heights can only be reached with at least two lines.
    EXPECT_GT(label->frame().size.height, 1.5 * ui::TextMeasure::lineHeight(label->font()))
        << screenSize << ": the long hint wraps";
    // The label is measured at the same width with practically unlimited height; the point of
    // tolerance allows for rounding.
    EXPECT_GE(label->frame().size.height, label->sizeThatFits({width, 1e6}).height - 1) << screenSize;
    EXPECT_TRUE(driver().showsText(hint));
  }
}

TEST_F(HMTextViewTest, ANewFontReachesTheHintAndItsHeight) {
  auto view = HMTextView::create(ui::Rect(0, 0, 200, 100));
  view->setPlacehoder("请输入");
  view->layoutIfNeeded();
  // Measured after a full layout with the 14-point font, so that the later comparison is between
  // two settled heights.
  const double before = view->placehoderLabel()->frame().size.height;
  view->setFont(ui::Font::systemFontOfSize(28));
  // Setting the font must itself ask for a layout. Otherwise the call below would do nothing and
  // the hint would keep the height of the smaller font.
  EXPECT_TRUE(view->needsLayout());
  view->layoutIfNeeded();
  EXPECT_EQ(view->placehoderLabel()->font(), ui::Font::systemFontOfSize(28));
  EXPECT_GT(view->placehoderLabel()->frame().size.height, before);
}

TEST_F(HMTextViewTest, ColourReachesTheHint) {
  auto view = HMTextView::create(ui::Rect(0, 0, 200, 100));
  view->setPlacehoderColor(ui::Color::redColor());
  EXPECT_EQ(view->placehoderLabel()->textColor(), ui::Color::redColor());
}

TEST_F(HMTextViewTest, NarrowViewsNeverGetANegativeHintWidth) {
  // Less the margins of 10 these widths would be -10 and -6; the hint's width stops at 0 instead.
  for (double width : {0.0, 4.0}) {
    auto view = HMTextView::create(ui::Rect(0, 0, width, 40));
    view->setPlacehoder("请输入你的宝贵意见");
    view->layoutIfNeeded();
    EXPECT_EQ(view->placehoderLabel()->frame().size.width, 0) << width;
  }
}

}  // namespace

namespace {

// What the reader meets where the view is: one text element, named by the hint unless the screen names it.
TEST_F(HMTextViewTest, TheReaderNamesItByItsHintUnlessTheScreenNamesIt) {
  auto view = showTextView();
  view->setPlacehoder("请输入你的宝贵意见");
  // Collected from the superview, so that a hint label exposed as an element of its own would show
  // up as a second entry.
  auto elements = ui::accessibilityElementsInside(*view->superview());
  ASSERT_EQ(elements.size(), 1u) << "the hint is not read a second time on its own";
  EXPECT_EQ(elements[0].label, "请输入你的宝贵意见");
  EXPECT_TRUE(elements[0].has(ui::AccessibilityTrait::textEntry));
  // A name given by the screen takes precedence over the hint, even though the hint is still set.
  view->setAccessibilityLabel("意见");
  EXPECT_EQ(ui::accessibilityElementsInside(*view->superview())[0].label, "意见");
}

}  // namespace
