/*
 * Checks the scale of pictures drawn off screen and which context is current when contexts are
 * nested. Reading and ending an image context work only while it is the current one.
 */
#include "platform/ui/pictures/ImageContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"

namespace ui {
namespace {

TEST(ImageContext, ItsPictureIsInPointsAtTheScaleAskedOrTheScreens) {
  struct Case {
    double asked;
    double screen;
    double scale;
    int pixels;
  };
  // A scale of 0 means the screen's own. The pixels are the 5 point width times the scale, so 0 on
  // a screen of 3 gives 15.
  for (const Case c : {Case{1, 2, 1, 5}, Case{3, 2, 3, 15}, Case{0, 2, 2, 10}, Case{0, 3, 3, 15}}) {
    Screen::main().setScale(c.screen);
    graphicsBeginImageContextWithOptions({5, 4.5}, false, c.asked);
    auto image = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    // The screen is shared, so it is put back before the first check that could leave the test
    // early.
    Screen::main().reset();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), c.scale) << "asked " << c.asked << " on a screen of " << c.screen;
    EXPECT_EQ(cairo_image_surface_get_width(image->surface()), c.pixels);
    EXPECT_EQ(GraphicsContext::current(), nullptr);
  }
}

// A painter's scope made inside an image context is the current context until it ends: the image
// context is neither read nor ended under it, and is again after it.
TEST(ImageContext, UnderAScopeMadeSinceItIsNeitherReadNorEnded) {
  graphicsBeginImageContextWithOptions({4, 4}, false, 1);
  cairo_t* drawn = GraphicsContext::current();
  ASSERT_NE(drawn, nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* painter = cairo_create(surface);
  {
    GraphicsContext::Scope scope(painter);
    EXPECT_EQ(graphicsGetImageFromCurrentImageContext(), nullptr);
    // Has no effect here: the painter's context stays current and the image context can still be
    // read once the scope closes.
    graphicsEndImageContext();
    EXPECT_EQ(GraphicsContext::current(), painter);
  }
  EXPECT_EQ(GraphicsContext::current(), drawn);
  EXPECT_NE(graphicsGetImageFromCurrentImageContext(), nullptr);
  graphicsEndImageContext();
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  EXPECT_EQ(graphicsGetImageFromCurrentImageContext(), nullptr);
  // The test created the painter and its surface itself; they are released after the scope that
  // used them has closed.
  cairo_destroy(painter);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace ui
