// Texts drawn in the design's pale greys are taken dark enough to read when the desktop asks for high
// contrast, and stay as designed otherwise.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/render/Painter.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/View.h"

#include "PixelProbe.h"

namespace {

// The colour of the darkest pixel painted: the core of a glyph, drawn in the text's own colour.
ui::Color darkest(cairo_surface_t* surface, double scale) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  probe::Rgba best{255, 255, 255, 255};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const probe::Rgba c = probe::at(surface, ui::Point{x / scale, y / scale}, scale);
      if (c.r + c.g + c.b < best.r + best.g + best.b) best = c;
    }
  return ui::Color::rgb255(best.r, best.g, best.b);
}

class HighContrastTest : public ::testing::Test {
 protected:
  void TearDown() override { ui::setHighContrast(false); }
};

TEST_F(HighContrastTest, PaleTextsAndPlaceholdersAreReadableOnlyWhenAskedFor) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<ui::View>()> make;
  };
  const ui::Color grey = ui::Color::rgb255(0x99, 0x99, 0x99);
  const Case cases[] = {
      {"a label in grey",
       [&] {
         auto label = ui::Label::create(ui::Rect(0, 0, 120, 30));
         label->setFont(ui::Font::boldSystemFontOfSize(24));
         label->setText("起投金额");
         label->setTextColor(grey);
         return label;
       }},
      {"a label whose text has its own pale colour",
       [&] {
         auto label = ui::Label::create(ui::Rect(0, 0, 120, 30));
         ui::TextAttributes pale;
         pale.color = ui::Color::rgb255(0xDC, 0xDC, 0xDC);
         pale.font = ui::Font::boldSystemFontOfSize(24);
         label->setAttributedText(ui::AttributedString("担保方式", pale));
         return label;
       }},
      {"a placeholder",
       [&] {
         auto field = ui::TextField::create(ui::Rect(0, 0, 120, 30));
         field->setFont(ui::Font::boldSystemFontOfSize(24));
         field->setPlaceholder("不低于50元");
         return field;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool on : {false, true}) {
      ui::setHighContrast(on);
      auto back = ui::View::create(ui::Rect(0, 0, 120, 30));
      back->setBackgroundColor(ui::Color::whiteColor());
      back->addSubview(c.make());
      auto surface = render::paintToSurface(*back, 2);
      const double ratio = ui::contrastRatio(darkest(surface.get(), 2), ui::Color::whiteColor());
      if (on) {
        EXPECT_GE(ratio, ui::kTextContrast - 0.05);
      } else {
        EXPECT_LT(ratio, 3.0) << "the design's colour stays";
      }
    }
  }
}

// The badges of a product row: white words on a coloured ribbon, a picture drawn under the label. Under
// high contrast the words are taken far enough from the ribbon, never from the white card around it.
TEST_F(HighContrastTest, WordsOverAPictureAreReadAgainstThePicture) {
  for (const ui::Color ribbon : {ui::Color::rgb255(0xE3, 0x9A, 0x2D), ui::Color::rgb255(0xBF, 0x2E, 0x2E)}) {
    SCOPED_TRACE(ribbon.red);
    ui::setHighContrast(true);
    auto back = ui::View::create(ui::Rect(0, 0, 120, 60));
    back->setBackgroundColor(ui::Color::whiteColor());
    auto badge = ui::View::create(ui::Rect(10, 10, 100, 40));
    auto picture = ui::ImageView::create(badge->bounds());
    picture->setImage(ui::Image::filled(ribbon, ui::Size{100, 40}, 2));
    auto words = ui::Label::create(badge->bounds());
    words->setFont(ui::Font::boldSystemFontOfSize(24));
    words->setTextColor(ui::Color::whiteColor());
    words->setText("信用借款");
    badge->addSubview(picture);
    badge->addSubview(words);
    back->addSubview(badge);
    auto surface = render::paintToSurface(*back, 2);
    // The glyphs' cores: the painted pixel farthest from the ribbon inside the badge.
    double best = 1;
    for (double y = 12; y < 48; y += 0.5)
      for (double x = 12; x < 108; x += 0.5) {
        const probe::Rgba c = probe::at(surface.get(), ui::Point{x, y}, 2);
        best = std::max(best, ui::contrastRatio(ui::Color::rgb255(c.r, c.g, c.b), ribbon));
      }
    EXPECT_GE(best, ui::kTextContrast - 0.05);
  }
}

// A picture of `size` points at scale 2: `main` everywhere, a band of `band` across its lower part.
std::shared_ptr<ui::Image> bandedPicture(ui::Size size, const ui::Color& main, const ui::Color& band,
                                         double bandTop) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * 2),
                                                        static_cast<int>(size.height * 2));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, main.red, main.green, main.blue);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, band.red, band.green, band.blue);
  cairo_rectangle(cr, 0, bandTop * 2, size.width * 2, (size.height - bandTop) * 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto image = ui::Image::fromSurface(surface, 2);
  cairo_surface_destroy(surface);
  return image;
}

// Under high contrast a text is read against what is drawn under it: the part of a picture its words lie
// over, the ground its superview shows only where it reaches, a sibling under the text's middle.
TEST_F(HighContrastTest, WordsAreReadAgainstWhatLiesUnderThemNotBesideThem) {
  const ui::Color darkRed = ui::Color::rgb255(0x96, 0x1E, 0x1E);
  const ui::Color pale = ui::Color::rgb255(0xFA, 0xC8, 0xBE);
  const ui::Color red = ui::Color::rgb255(0xBF, 0x2E, 0x2E);
  const ui::Color white = ui::Color::whiteColor();
  struct Case {
    const char* what;
    ui::Color text;
    // What lies under the words, and the views: the words are the label `make` returns.
    ui::Color under;
    std::function<std::shared_ptr<ui::Label>(ui::View& back)> make;
  };
  const auto words = [](const ui::Rect& frame, const ui::Color& colour) {
    auto label = ui::Label::create(frame);
    label->setFont(ui::Font::boldSystemFontOfSize(20));
    label->setTextColor(colour);
    label->setText("任务完成");
    return label;
  };
  const Case cases[] = {
      {"white words on a picture's pale band, the picture mostly dark", white, pale,
       [&](ui::View& back) {
         auto picture = ui::ImageView::create(ui::Rect(0, 0, 200, 100));
         picture->setImage(bandedPicture({200, 100}, darkRed, pale, 72));
         back.addSubview(picture);
         auto label = words(ui::Rect(10, 74, 180, 24), white);
         picture->addSubview(label);
         return label;
       }},
      {"black words laid out past a red strip, over the white beside it", ui::Color::blackColor(), white,
       [&](ui::View& back) {
         auto strip = ui::View::create(ui::Rect(0, 0, 60, 100));
         strip->setBackgroundColor(red);
         back.addSubview(strip);
         auto label = words(ui::Rect(80, 35, 110, 30), ui::Color::blackColor());
         strip->addSubview(label);
         return label;
       }},
      {"black words on a white box a little narrower than them, on red", ui::Color::blackColor(), white,
       [&](ui::View& back) {
         back.setBackgroundColor(red);
         auto box = ui::View::create(ui::Rect(20, 20, 150, 60));
         box->setBackgroundColor(white);
         back.addSubview(box);
         auto label = words(ui::Rect(10, 35, 180, 30), ui::Color::blackColor());
         back.addSubview(label);
         return label;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::setHighContrast(true);
    auto back = ui::View::create(ui::Rect(0, 0, 200, 100));
    back->setBackgroundColor(white);
    const auto label = c.make(*back);
    const ui::Rect frame = label->convertRectToView(label->bounds(), back.get());
    auto surface = render::paintToSurface(*back, 2);
    // The glyphs' cores, where the words lie over the ground named: the painted pixel farthest from it.
    double best = 1;
    for (double y = frame.minY(); y < frame.maxY(); y += 0.5)
      for (double x = std::max(frame.minX(), 25.0); x < std::min(frame.maxX(), 165.0); x += 0.5) {
        const probe::Rgba p = probe::at(surface.get(), ui::Point{x, y}, 2);
        best = std::max(best, ui::contrastRatio(ui::Color::rgb255(p.r, p.g, p.b), c.under));
      }
    EXPECT_GE(best, ui::kTextContrast - 0.05);
  }
}

}  // namespace
