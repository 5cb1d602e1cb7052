/*
 * Checks whole screens as they are painted, with the keyboard and alerts over them. Each screen
 * test shows a controller in a window and drives it by taps, typing and a clock moved by hand. The
 * result is then compared with a stored reference picture, probed at single points, or compared
 * byte for byte with another painting. The clock has to be advanced past a screen transition
 * before the next field is used, and past a blink interval before the caret changes.
 */
#include "platform/render/Screenshot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PixelProbe.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/DemoScreens.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

namespace {

// The demonstration screens against reference pictures. Regenerate the references with
// QINGLAN_UPDATE_GOLDEN=1 after an intended change of the look, and look at them before keeping them.
class Screenshot : public testing::AppTest {
 protected:
  // The base fixture is set up first; each test then gets a lifecycle log of its own, which the
  // demo controllers are created with.
  void SetUp() override {
    AppTest::SetUp();
    log_ = std::make_shared<demo::Lifecycle>();
  }
  static std::string golden(const std::string& name) {
    return std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png";
  }

  std::shared_ptr<demo::Lifecycle> log_;
};

TEST_F(Screenshot, ProjectListInTabsMatchesItsReference) {
  showInWindow(demo::DemoTabBarController::create(log_));
  std::string shot = driver().snapshot("table_screen.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("table_screen")));
}

TEST_F(Screenshot, FilledFormWithItsConfirmationAlertMatchesItsReference) {
  showInWindow(demo::DemoTabBarController::create(log_));
  ASSERT_TRUE(driver().tap("项目 2"));
  // Moves the clock through the transition that the tap started, so that the form is in place
  // before its fields are typed into.
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver().type("手机号", "13800000000"));
  ASSERT_TRUE(driver().type("密码", "secret"));
  ASSERT_TRUE(driver().tap("提交"));
  std::string shot = driver().snapshot("detail_alert.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("detail_alert")));
}

// A window's scale is its pixels over the screen's points; the picture is those pixels again, none more
// for the rounding of the division.
TEST_F(Screenshot, ThePictureAtAWindowsScaleHasTheWindowsPixels) {
  struct Case {
    double scale;
    int width, height;
  };
  // The screen is 320 × 568 points, so 1.5 gives 480 × 852 exactly. At 900 / 568 the width is
  // 507.04 and takes 508 pixels, while the height must come back as 900 and not 901 when the
  // division leaves a tiny excess.
  const Case cases[] = {{1.5, 480, 852}, {900.0 / 568, 508, 900}, {700.0 / 568, 395, 700}, {2, 640, 1136}};
  for (const auto& c : cases) {
    const render::PixelSize size = render::screenPixelSize(c.scale);
    EXPECT_EQ(size.width, c.width) << c.scale;
    EXPECT_EQ(size.height, c.height) << c.scale;
  }
}

TEST_F(Screenshot, KeyboardCoversTheBottomWhileTyping) {
  showInWindow(demo::DemoTabBarController::create(log_));
  ASSERT_TRUE(driver().tap("项目 2"));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver().type("手机号", "138"));
  auto shot = render::paintScreen(driver().windows());
  ui::Rect keyboard = ui::Keyboard::frame();
  // Two points from the left edge, halfway down the keyboard, the sample meets its background and
  // no key.
  EXPECT_TRUE(probe::at(shot.get(), {2, keyboard.midY()}).near({209, 213, 219, 255}, 2));
  driver().dismissKeyboard();
  // The same point is read again without the keyboard, which shows that the colour above came from
  // the keyboard and not from the screen behind it.
  shot = render::paintScreen(driver().windows());
  EXPECT_FALSE(probe::at(shot.get(), {2, keyboard.midY()}).near({209, 213, 219, 255}, 2));
}

// The keyboard is part of the screen: an alert's dimming lies over it as over the rest.
TEST_F(Screenshot, TheKeyboardIsDimmedWithTheScreenUnderAnAlert) {
  showInWindow(demo::DemoTabBarController::create(log_));
  ASSERT_TRUE(driver().tap("项目 2"));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver().type("手机号", "138"));
  const ui::Point gap{2, ui::Keyboard::frame().midY()};
  const probe::Rgba keyboard{209, 213, 219, 255};
  // The undimmed colour is confirmed first, so the darker reading later can only be due to the
  // alert.
  EXPECT_TRUE(probe::at(render::paintScreen(driver().windows()).get(), gap).near(keyboard, 2));
  auto alert = ui::AlertView::create("没有输入", "这一栏不收“a”，它没有输入。", {}, std::string("好"));
  alert->show();
  driver().runUntilIdle();
  // If the alert had put the keyboard away, the point would show the screen underneath and the
  // comparison would say nothing about dimming the keys.
  ASSERT_TRUE(ui::Keyboard::isVisible());
  auto shot = render::paintScreen(driver().windows());
  const probe::Rgba dimmed = probe::at(shot.get(), gap);
  // Dimmed means clearly darker: red has to fall below 169 and blue below 179, far outside the
  // tolerance of 2 used for the plain keyboard.
  EXPECT_LT(dimmed.r, keyboard.r - 40) << dimmed;
  EXPECT_LT(dimmed.b, keyboard.b - 40) << dimmed;
  // The point lies four points below the middle of the alert's top edge, converted to window
  // coordinates. The tolerance of 40 accepts channels from 215 up, which the dimmed background
  // does not reach.
  EXPECT_TRUE(probe::at(shot.get(), alert->convertPointToView({alert->bounds().width() / 2, 4}, nullptr))
                  .near({255, 255, 255, 255}, 40))
      << "the alert itself is not dimmed";
}

TEST_F(Screenshot, KeyboardKeysCarryTheirLabelsForLettersAndForTheNumberPad) {
  struct Case {
    const char* golden;
    ui::KeyboardType type;
  };
  for (const Case& c : {Case{"keyboard_letters", ui::KeyboardType::defaultType},
                        Case{"keyboard_number_pad", ui::KeyboardType::numberPad}}) {
    SCOPED_TRACE(c.golden);
    auto screen = ui::ViewController::create();
    screen->view()->setBackgroundColor(ui::Color::whiteColor());
    auto field = ui::TextField::create(ui::Rect(20, 80, 280, 40));
    field->setKeyboardType(c.type);
    field->setPlaceholder("输入");
    screen->view()->addSubview(field);
    showInWindow(screen);
    // The field is found by its placeholder, and digits suit both keyboard types, so one input
    // serves both rounds.
    ASSERT_TRUE(driver().type("输入", "12"));
    std::string shot = driver().snapshot(std::string(c.golden) + ".png");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(testing::ImageCompare::matches(shot, golden(c.golden)));
    // Puts the keyboard away so that the next round brings up its own type from the start.
    driver().dismissKeyboard();
  }
}

// The window keeps its last frame and paints again only what a blink asked for: the picture is then the
// one a whole new frame would be.
TEST_F(Screenshot, RepaintingOnlyTheBlinkingCaretGivesTheWholePicture) {
  // Marks are kept only while someone takes them, as a window does.
  const ui::View::DamageTracking tracking;
  auto controller = std::make_shared<ui::ViewController>();
  auto window = showInWindow(controller);
  auto box = ui::TextView::create({10, 80, 300, 200});
  std::string text;
  for (int i = 0; i < 40; ++i) text += "第" + std::to_string(i) + "段 a paragraph of feedback that wraps\n";
  box->setText(text);
  controller->view()->addSubview(box);
  ASSERT_TRUE(box->becomeFirstResponder());
  // The first paragraph has 38 characters before its break, so offset 30 puts the caret inside it,
  // at the top of the box and in sight.
  box->setSelectedRange({30, 0});
  const double scale = 2;
  const auto windows = ui::Application::shared().windows();
  // This whole frame is the base for the partial repaints. The marks gathered while the screen was
  // built are then taken and dropped, so the loop receives just what each blink marks.
  render::SurfacePtr kept = render::paintScreen(windows, scale);
  (void)ui::View::takeDisplayDamage();
  // Two intervals cover both changes, the caret going and the caret coming back.
  for (int blink = 0; blink < 2; ++blink) {
    driver().advance(ui::CaretBlink::kInterval);
    const ui::View::DisplayDamage damage = ui::View::takeDisplayDamage();
    ASSERT_FALSE(damage.rects.empty());
    // Only the damaged rectangles are painted over the kept picture; a rectangle too small would
    // leave a stale piece of caret, which the byte comparison finds.
    render::paintScreenInto(kept.get(), windows, scale, damage.rects);
    render::SurfacePtr whole = render::paintScreen(windows, scale);
    const int stride = cairo_image_surface_get_stride(whole.get());
    const int height = cairo_image_surface_get_height(whole.get());
    ASSERT_EQ(stride, cairo_image_surface_get_stride(kept.get()));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(kept.get()), cairo_image_surface_get_data(whole.get()),
                          static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)),
              0)
        << "blink " << blink;
  }
  // The caret did change the picture it blinked in.
  render::SurfacePtr off = render::paintScreen(windows, scale);
  // One more interval flips the caret. Without this check the loop above would also pass if the
  // caret were never painted.
  driver().advance(ui::CaretBlink::kInterval);
  render::SurfacePtr on = render::paintScreen(windows, scale);
  EXPECT_NE(std::memcmp(cairo_image_surface_get_data(off.get()), cairo_image_surface_get_data(on.get()),
                        static_cast<std::size_t>(cairo_image_surface_get_stride(on.get())) *
                            static_cast<std::size_t>(cairo_image_surface_get_height(on.get()))),
            0);
}

}  // namespace
