/*
 * Checks how a button picks its title, colour and images by state, how touches turn into control
 * events, and how its content is laid out. The touch tests add the button to the fixture's root
 * view and send taps or a finger's path through that root, so hit testing and event dispatch run
 * as well; the handlers write to a local log whose order is then compared. The layout tests need
 * no touches: they call layoutIfNeeded or sizeToFit and then read the frames of the subviews.
 */
#include "platform/ui/views/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"

namespace ui {
namespace {

class ButtonTest : public testing::UiTest {};

TEST_F(ButtonTest, StatesWithoutTheirOwnValuesShowTheNormalOnes) {
  auto b = Button::create(Rect(0, 0, 100, 40));
  auto normalImage = Image::filled(Color::redColor(), {10, 10});
  auto selectedImage = Image::filled(Color::blueColor(), {10, 10});
  b->setTitleForState("发送验证码", ControlState::normal);
  b->setTitleForState("已选", ControlState::selected);
  b->setTitleColorForState(Color::whiteColor(), ControlState::normal);
  b->setTitleColorForState(Color::grayColor(), ControlState::disabled);
  b->setImageForState(normalImage, ControlState::normal);
  b->setImageForState(selectedImage, ControlState::selected);

  // One combination of the three flags and what the button must then show.
  struct Case {
    bool selected, enabled, highlighted;
    const char* title;
    Color color;
    std::shared_ptr<Image> image;
  };
  // In the second row selected has its own title and image but no colour, so white comes from
  // normal. In the third, disabled has only a colour, so the title and image come from normal.
  const Case cases[] = {
      {false, true, false, "发送验证码", Color::whiteColor(), normalImage},
      {true, true, false, "已选", Color::whiteColor(), selectedImage},
      {false, false, false, "发送验证码", Color::grayColor(), normalImage},
      {false, true, true, "发送验证码", Color::whiteColor(), normalImage},
      // Selected and highlighted together has no value of its own: the normal one shows.
      {true, true, true, "发送验证码", Color::whiteColor(), normalImage},
  };
  // The same button goes through the rows, so each row sets all three flags; a flag left out would
  // keep its value from the row before.
  for (const auto& c : cases) {
    b->setSelected(c.selected);
    b->setEnabled(c.enabled);
    b->setHighlighted(c.highlighted);
    EXPECT_EQ(b->currentTitle(), c.title) << b->state();
    EXPECT_EQ(b->titleLabel()->text(), c.title) << b->state();
    EXPECT_EQ(b->currentTitleColor(), c.color) << b->state();
    EXPECT_EQ(b->imageView()->image(), c.image) << b->state();
  }
}

// A custom button's title is white until a colour is set. A system button takes its title colour
// from the tint, and highlighting fades that same tint to an alpha of 0.2.
TEST_F(ButtonTest, TypeDefaultsColourTheTitle) {
  auto custom = Button::create();
  custom->setTitleForState("x", ControlState::normal);
  EXPECT_EQ(custom->currentTitleColor(), Color::whiteColor());
  auto system = Button::buttonWithType(ButtonType::system);
  system->setTitleForState("x", ControlState::normal);
  EXPECT_EQ(system->currentTitleColor(), Color::systemBlue());
  system->setTintColor(Color::redColor());
  EXPECT_EQ(system->currentTitleColor(), Color::redColor());
  system->setHighlighted(true);
  EXPECT_EQ(system->currentTitleColor(), Color::redColor().withAlpha(0.2));
}

TEST_F(ButtonTest, TapSendsTouchDownThenTouchUpInsideToLiveTargetsOnly) {
  auto b = Button::create(Rect(10, 10, 100, 40));
  root_->addSubview(b);
  std::vector<std::string> log;
  b->addAction([&](Control&) { log.push_back("down"); }, ControlEvents::touchDown);
  // The highlight is read while the action runs: a plain "up" in the log shows that it was already
  // cleared before touchUpInside went out.
  b->addAction([&](Control& sender) { log.push_back(sender.isHighlighted() ? "up+hl" : "up"); },
               ControlEvents::touchUpInside);
  // The target is a bare int because only its lifetime counts here: the button gets a weak_ptr to
  // it, and the handler itself is a separate lambda.
  auto target = std::make_shared<int>(0);
  b->addTarget(
      std::weak_ptr<void>(target), [&](Control&) { log.push_back("target"); }, ControlEvents::touchUpInside);

  // The button covers 10..110 by 10..50 in the root, so (20, 20) hits it, and sendTap returns the
  // view that was hit.
  EXPECT_EQ(sendTap(root_, {20, 20}), b);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "target"}));
  EXPECT_FALSE(b->isHighlighted());

  log.clear();
  target.reset();  // a gone target hears nothing
  advance(1);
  sendTap(root_, {20, 20});
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

struct Screen1 : std::enable_shared_from_this<Screen1> {
  std::vector<int> tags;
  void butClick(Button& sender) { tags.push_back(sender.tag()); }
};

TEST_F(ButtonTest, MemberTargetsReceiveTheSenderAndCanBeRemoved) {
  auto screen = std::make_shared<Screen1>();
  auto b = Button::create(Rect(0, 0, 50, 50));
  b->setTag(2);
  root_->addSubview(b);
  // The handler is a member function taking Button&, so the sender arrives with its own type and
  // tag() can be read without a cast.
  b->addTarget(screen, &Screen1::butClick, ControlEvents::touchUpInside);
  sendTap(root_, {5, 5});
  EXPECT_EQ(screen->tags, (std::vector<int>{2}));
  b->removeTarget(screen, ControlEvents::touchUpInside);
  // The removed target was the sole one for this event, so nothing may be left registered for it.
  EXPECT_FALSE(b->hasActionsForControlEvents(ControlEvents::touchUpInside));
  advance(1);
  sendTap(root_, {5, 5});
  EXPECT_EQ(screen->tags.size(), 1u);
}

TEST_F(ButtonTest, LiftingTheFingerFarOutsideSendsTouchUpOutside) {
  auto b = Button::create(Rect(0, 0, 50, 50));
  root_->addSubview(b);
  std::vector<std::string> log;
  b->addAction([&](Control&) { log.push_back("inside"); }, ControlEvents::touchUpInside);
  // Both sequences below write to the same log, so one comparison covers which event each of them
  // sent and that it sent just one of the two.
  b->addAction([&](Control&) { log.push_back("outside"); }, ControlEvents::touchUpOutside);
  {
    // (100, 100) lies 50 points past the right and bottom edges of the 50 × 50 button, and lifting
    // there still counts as inside.
    TouchSequence t(root_, {10, 10});
    t.moveTo({100, 100});  // within the platform's margin
    t.end();
  }
  {
    TouchSequence t(root_, {10, 10});
    // 300 is 250 points below the bottom edge, past the margin, so the lift counts as outside.
    t.moveTo({10, 300});
    t.end();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"inside", "outside"}));
}

TEST_F(ButtonTest, AnActionThatDropsTheButtonDoesNotCrash) {
  auto b = Button::create(Rect(0, 0, 50, 50));
  root_->addSubview(b);
  std::weak_ptr<Button> weak = b;
  b->addAction([&](Control& sender) { sender.removeFromSuperview(); }, ControlEvents::touchUpInside);
  // From here the view tree owns the button. The action's removeFromSuperview then gives up that
  // ownership while the tap is still being delivered, so dispatch must keep the button alive until
  // the handlers return, and let go of it afterwards for weak to expire.
  b.reset();
  sendTap(root_, {5, 5});
  EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonTest, ImageAndTitleAreCentredSideBySideAndMovedByTheirInsets) {
  auto b = Button::create(Rect(0, 0, 200, 40));
  b->setImageForState(Image::filled(Color::redColor(), {20, 20}), ControlState::normal);
  b->setTitleForState("Hello", ControlState::normal);
  b->titleLabel()->setFont(Font::systemFontOfSize(17));
  b->layoutIfNeeded();
  // Title 39 × 19 and image 20 × 20: 59 points centred in 200.
  EXPECT_EQ(b->imageView()->frame(), Rect(70.5, 10, 20, 20));
  // (200 − 59) / 2 = 70.5 is the image's left edge, and the title follows at 70.5 + 20.
  EXPECT_EQ(b->titleLabel()->frame().origin.x, 90.5);
  // Opposite left and right insets move the title by 20 without changing its width.
  b->setTitleEdgeInsets(EdgeInsets{0, -20, 0, 20});  // title moved left over the image
  b->setContentHorizontalAlignment(ContentHorizontalAlignment::left);
  b->setContentEdgeInsets(EdgeInsets{0, 10, 0, 0});
  b->layoutIfNeeded();
  // Left alignment starts the content at the inset of 10. The title would follow at 10 + 20 and
  // its own inset takes it back to 10, so both share one left edge.
  EXPECT_EQ(b->imageView()->frame().origin.x, 10);
  EXPECT_EQ(b->titleLabel()->frame().origin.x, 10);
  // The width is 20 + 39 for image and title plus the content inset of 10; the title insets of −20
  // and 20 cancel out.
  EXPECT_EQ(b->sizeThatFits({}), (Size{69, 31}));
}

TEST_F(ButtonTest, StylingTheTitleLabelLaysTheTitleOutAgain) {
  auto b = Button::create(Rect(0, 0, 200, 40));
  b->setTitleForState("Hello", ControlState::normal);
  b->layoutIfNeeded();
  double before = b->titleLabel()->frame().size.width;
  // The font is set on the label itself, not through the button, so the label's change has to make
  // the button lay out again for the next layoutIfNeeded to have any effect.
  b->titleLabel()->setFont(Font::fontWithNameSize("Arial-BoldMT", 20));
  b->layoutIfNeeded();
  EXPECT_GT(b->titleLabel()->frame().size.width, before);
  EXPECT_NEAR(b->titleLabel()->frame().midX(), 100, 0.01);
}

TEST_F(ButtonTest, BackgroundImageFillsTheBoundsAndSizesTheButton) {
  auto b = Button::create();
  auto bg = Image::filled(Color::redColor(), {15, 9});
  b->setBackgroundImageForState(bg, ControlState::normal);
  // With no title or image, the background's own 15 × 9 gives the size.
  b->sizeToFit();
  EXPECT_EQ(b->frame().size, (Size{15, 9}));
  b->setFrame(Rect(0, 0, 80, 30));
  b->layoutIfNeeded();
  // An assertion, because the lines below dereference the pointer.
  ASSERT_NE(b->backgroundImageView(), nullptr);
  EXPECT_EQ(b->backgroundImageView()->frame(), Rect(0, 0, 80, 30));
  EXPECT_EQ(b->backgroundImageView()->image(), bg);
}

}  // namespace
}  // namespace ui
