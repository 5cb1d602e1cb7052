#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/ui/text/TextLayout.h"

namespace render {
// Its own namespace: the test sources are compiled together.
namespace canvas_text_layout_test {
namespace {

// The layout painted at scale 2 on white.
cairo_surface_t* painted(const ui::TextLayout& layout) {
  const ui::Size size = layout.size();
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * 2) + 8, static_cast<int>(size.height * 2) + 8);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, 2, 2);
  {
    Canvas canvas(cr);
    canvas.drawTextLayout(layout, {2, 2});
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// A paragraph laid out in pieces paints what it paints laid out whole: the line a piece's layout runs on
// into (the next piece's first) is painted once, by the next piece.
TEST(CanvasTextLayout, APieceParagraphPaintsAsTheWholeOne) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"words",
       [] {
         std::string t;
         for (int i = 0; i < 12; ++i) t += "the borrower repays the escrow account monthly, ";
         return t;
       }()},
      {"a run with no break opportunity",
       [] {
         std::string t;
         for (int i = 0; i < 16; ++i) t += "QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ";
         return t;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TextLayout::Style style;
    style.font = ui::Font::systemFontOfSize(14);
    style.width = 120;
    ui::TextLayout pieces(96), whole(std::numeric_limits<std::size_t>::max());
    pieces.update(style, c.text);
    whole.update(style, c.text);
    ASSERT_GT(pieces.paragraphs().size(), 3u);
    cairo_surface_t* a = painted(pieces);
    cairo_surface_t* b = painted(whole);
    ASSERT_EQ(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
    ASSERT_EQ(cairo_image_surface_get_stride(a), cairo_image_surface_get_stride(b));
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(a));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes), 0);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
  }
}

}  // namespace
}  // namespace canvas_text_layout_test
}  // namespace render
