// Texts drawn in the design's pale greys are taken dark enough to read when the desktop asks for high
// contrast, and stay as designed otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/render/Painter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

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

}  // namespace
