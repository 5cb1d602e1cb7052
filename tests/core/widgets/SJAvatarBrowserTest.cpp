/*
 * Checks a full-screen picture viewer. Showing a picture view puts a black backdrop with the
 * enlarged picture on the key window; a tap sends the picture back to the place of the view it
 * came from, and the backdrop is removed 0.3 seconds later. The fixture puts the picture view in a
 * holder 64 points down, so a place in the holder and the same place in the window differ and a
 * missing conversion would show. Tests find the open viewer by its image tag and black background.
 */
#include "core/widgets/SJAvatarBrowser.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

class SJAvatarBrowserTest : public testing::AppTest {
 protected:
  // A screen with one picture view at `frame` (in the screen's view, below a 64-point offset).
  std::shared_ptr<ui::ImageView> showPicture(ui::Size screen, ui::Size picture, ui::Rect frame) {
    ui::Screen::main().setSize(screen);
    auto controller = ui::ViewController::create();
    window_ = showInWindow(controller);
    auto holder = ui::View::create(ui::Rect(0, 64, screen.width, screen.height - 64));
    controller->view()->addSubview(holder);
    auto view = ui::ImageView::create(frame);
    // A negative width asks for a view without an image. Zero still makes an image, one with an
    // empty side.
    if (picture.width >= 0) view->setImage(ui::Image::filled(ui::Color::blueColor(), picture));
    holder->addSubview(view);
    return view;
  }

  // The backdrop the viewer put on the key window, or null.
  std::shared_ptr<ui::View> backdrop() const {
    // Searches the window of the latest showPicture call, which must have run before.
    for (const auto& sub : window_->subviews())
      if (sub->viewWithTag(SJAvatarBrowser::kImageTag) && sub->backgroundColor() == ui::Color::blackColor())
        return sub;
    return nullptr;
  }

  std::shared_ptr<ui::Window> window_;
};

TEST_F(SJAvatarBrowserTest, PictureFillsTheScreenWidthCentredAtItsAspectRatio) {
  // The height is the picture's height times screen width / picture width: 400 * 320 / 600 =
  // 213.33, and y is (568 - 213.33) / 2 = 177.33. For 100 by 300 on a 480-point screen the height
  // is 960 and y is -240.
  struct Case {
    ui::Size screen;
    ui::Size picture;
    ui::Rect want;
  } cases[] = {
      {{320, 568}, {600, 400}, ui::Rect(0, (568 - 640.0 / 3) / 2, 320, 640.0 / 3)},
      {{320, 480}, {600, 400}, ui::Rect(0, (480 - 640.0 / 3) / 2, 320, 640.0 / 3)},
      {{375, 667}, {600, 400}, ui::Rect(0, (667 - 250.0) / 2, 375, 250)},
      // Taller than the screen: it overhangs above and below.
      {{320, 480}, {100, 300}, ui::Rect(0, -240, 320, 960)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " " << c.picture);
    // Replaces window_ on each pass, so the backdrop left open by the pass before is not the one
    // found.
    auto view = showPicture(c.screen, c.picture, ui::Rect(20, 30, 60, 40));
    SJAvatarBrowser::showImage(view);
    auto shown = backdrop();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame(), ui::Rect(0, 0, c.screen.width, c.screen.height));
    EXPECT_EQ(shown->alpha(), 1);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(shown->viewWithTag(SJAvatarBrowser::kImageTag));
    ASSERT_NE(picture, nullptr);
    // The viewer shows the same image object in a view of its own.
    EXPECT_EQ(picture->image(), view->image());
    // Compared with a tolerance because heights such as 640 / 3 have no exact binary value.
    EXPECT_NEAR(picture->frame().x(), c.want.x(), 1e-9);
    EXPECT_NEAR(picture->frame().y(), c.want.y(), 1e-9);
    EXPECT_NEAR(picture->frame().width(), c.want.width(), 1e-9);
    EXPECT_NEAR(picture->frame().height(), c.want.height(), 1e-9);
  }
  // The edge case as the product detail shows it: y 177.33, 320 by 213.33.
  auto view = showPicture({320, 568}, {600, 400}, ui::Rect(0, 0, 60, 40));
  SJAvatarBrowser::showImage(view);
  EXPECT_NEAR(backdrop()->viewWithTag(SJAvatarBrowser::kImageTag)->frame().y(), 177.33, 0.005);
  // The tapped view itself is left as it was.
  EXPECT_EQ(view->frame(), ui::Rect(0, 0, 60, 40));
}

TEST_F(SJAvatarBrowserTest, TapShrinksThePictureBackToItsPlaceThenCloses) {
  auto view = showPicture({320, 568}, {600, 400}, ui::Rect(20, 30, 60, 40));
  SJAvatarBrowser::showImage(view);
  auto shown = backdrop();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(driver().tap(shown));

  // Back where the view is on the screen: its holder starts 64 points down.
  EXPECT_EQ(shown->viewWithTag(SJAvatarBrowser::kImageTag)->frame(), ui::Rect(20, 94, 60, 40));
  EXPECT_EQ(shown->alpha(), 0);
  // 0.29 and then 0.31 seconds, on either side of the 0.3-second closing.
  driver().advance(0.29);
  EXPECT_EQ(shown->superview(), window_);
  driver().advance(0.02);
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_EQ(backdrop(), nullptr);
}

TEST_F(SJAvatarBrowserTest, EachShowingReturnsToItsOwnPlace) {
  auto first = showPicture({320, 568}, {600, 400}, ui::Rect(20, 30, 60, 40));
  auto second = ui::ImageView::create(ui::Rect(200, 300, 80, 80));
  second->setImage(ui::Image::filled(ui::Color::redColor(), {50, 50}));
  first->superview()->addSubview(second);

  SJAvatarBrowser::showImage(first);
  ASSERT_TRUE(driver().tap(backdrop()));
  // Lets the first viewer close, so that backdrop() below can find only the second one.
  driver().advance(0.3);
  SJAvatarBrowser::showImage(second);
  auto shown = backdrop();
  // A square picture becomes 320 by 320, and (568 - 320) / 2 = 124.
  EXPECT_EQ(shown->viewWithTag(SJAvatarBrowser::kImageTag)->frame(), ui::Rect(0, 124, 320, 320));
  ASSERT_TRUE(driver().tap(shown));
  // 300 + 64 = 364: the place comes from the second view, with nothing kept from the first
  // showing.
  EXPECT_EQ(shown->viewWithTag(SJAvatarBrowser::kImageTag)->frame(), ui::Rect(200, 364, 80, 80));
}

TEST_F(SJAvatarBrowserTest, NothingOpensWithoutAPictureOrAKeyWindow) {
  struct Case {
    const char* name;
    ui::Size picture;  // negative: no image at all
  } cases[] = {{"no image", {-1, -1}}, {"no width", {0, 40}}, {"no height", {40, 0}}};
  for (const auto& c : cases) {
    auto view = showPicture({320, 568}, c.picture, ui::Rect(20, 30, 60, 40));
    // Counting subviews also catches an added view that backdrop() would not recognise.
    const auto before = window_->subviews().size();
    SJAvatarBrowser::showImage(view);
    EXPECT_EQ(window_->subviews().size(), before) << c.name;
  }
  SJAvatarBrowser::showImage(nullptr);

  // Takes the key window away. The picture itself is valid, so the missing window is the one
  // reason left for nothing to open.
  ui::Application::reset();
  auto loose = ui::ImageView::create(ui::Rect(0, 0, 10, 10));
  loose->setImage(ui::Image::filled(ui::Color::redColor(), {10, 10}));
  SJAvatarBrowser::showImage(loose);
  EXPECT_EQ(loose->superview(), nullptr);
}

}  // namespace
