// The parts a person needs to see a control and its state stand 3 : 1 from what is directly behind them
// when the desktop asks for high contrast, and keep the design's colours otherwise. Each row draws one
// control on its ground in the design's pale colours and reads the pixels of the part and of its ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Painter.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TabBar.h"
#include "platform/ui/views/TabBarItem.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextSwitch.h"
#include "platform/ui/views/View.h"

#include "PixelProbe.h"

namespace control_contrast {
namespace {

constexpr double kScale = 2;

ui::Color colourAt(cairo_surface_t* surface, ui::Point p) {
  const probe::Rgba c = probe::at(surface, p, kScale);
  return ui::Color::rgb255(c.r, c.g, c.b);
}

// The farthest any pixel inside `part` stands from the pixel at `behind`.
double farthestFrom(cairo_surface_t* surface, const ui::Rect& part, ui::Point behind) {
  const ui::Color ground = colourAt(surface, behind);
  double best = 1;
  for (int y = static_cast<int>(std::floor(part.minY() * kScale)); y < std::ceil(part.maxY() * kScale); ++y)
    for (int x = static_cast<int>(std::floor(part.minX() * kScale)); x < std::ceil(part.maxX() * kScale); ++x)
      best = std::max(best,
                      ui::contrastRatio(colourAt(surface, {(x + 0.5) / kScale, (y + 0.5) / kScale}), ground));
  return best;
}

// An icon the tab bar shows as a template, in its tint.
std::shared_ptr<ui::Image> square() {
  return ui::Image::filled(ui::Color::blackColor(), {20, 20}, kScale);
}

std::shared_ptr<ui::TabBar> tabBar(int selected) {
  auto bar = ui::TabBar::create(ui::Rect(0, 0, 200, 49));
  bar->setItems({ui::TabBarItem::initWithTitleImageSelectedImage("", square(), nullptr),
                 ui::TabBarItem::initWithTitleImageSelectedImage("", square(), nullptr)});
  bar->setSelectedIndex(selected);
  bar->setTintColor(ui::Color::rgb255(255, 170, 80));
  return bar;
}

std::shared_ptr<ui::Switch> aSwitch(bool on) {
  auto control = ui::Switch::create(ui::Rect(10, 10, 0, 0));
  control->setOn(on);
  return control;
}

std::shared_ptr<ui::TextSwitch> aTextSwitch() {
  return ui::TextSwitch::create(ui::Rect(10, 10, 60, 26));
}

std::shared_ptr<ui::SegmentedControl> segments() {
  auto control = ui::SegmentedControl::create({"投资项目", "债权转让"});
  control->setFrame(ui::Rect(10, 10, 180, 30));
  control->setTintColor(ui::Color::rgb255(255, 170, 80));
  control->setSelectedSegmentIndex(0);
  return control;
}

// Three pages, the first current, in the banner's colours: a white current dot, light grey others.
std::shared_ptr<ui::PageControl> dots() {
  auto control = ui::PageControl::create(ui::Rect(10, 10, 180, 37));
  control->setNumberOfPages(3);
  control->setPageIndicatorTintColor(ui::Color::lightGrayColor());
  control->setCurrentPageIndicatorTintColor(ui::Color::whiteColor());
  return control;
}

std::shared_ptr<ui::Button> iconButton(const char* image, ui::Rect frame) {
  auto button = ui::Button::create(frame);
  button->setImageForState(ui::Image::named(image), ui::ControlState::normal);
  return button;
}

// A field showing its clear button, in the ground's points, with where the button is drawn.
std::shared_ptr<ui::TextField> clearable() {
  auto field = ui::TextField::create(ui::Rect(10, 10, 180, 30));
  field->setText("50000");
  field->setClearButtonMode(ui::TextFieldViewMode::always);
  return field;
}

ui::Rect clearButtonPlace() {
  auto field = clearable();
  return field->clearButtonRectForBounds(field->bounds()).offsetBy(10, 10);
}

struct Row {
  const char* what;
  ui::Color ground;
  std::function<std::shared_ptr<ui::View>()> make;
  // Where the part is drawn and a point of what is directly behind it, in the ground's points.
  ui::Rect part;
  ui::Point behind;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.what;
}

const ui::Color kWhite = ui::Color::whiteColor();
// A bar in a light brand colour, where white marks stand about 2 : 1.
const ui::Color kOrangeBar = ui::Color::rgb255(255, 153, 0);
// The home banner's red picture.
const ui::Color kBannerRed = ui::Color::rgb255(191, 46, 46);

const std::vector<Row>& rows() {
  static const std::vector<Row> all = {
      {"a text field's rounded border",
       kWhite,
       [] {
         auto field = ui::TextField::create(ui::Rect(10, 10, 180, 30));
         field->setBorderStyle(ui::TextBorderStyle::roundedRect);
         return field;
       },
       ui::Rect(10, 18, 1, 14),
       {5, 5}},
      {"a bare text field's underline",
       kWhite,
       [] { return ui::TextField::create(ui::Rect(10, 10, 180, 30)); },
       ui::Rect(10, 38, 180, 2),
       {5, 5}},
      {"a field's clear button", kWhite, clearable, clearButtonPlace(), {5, 5}},
      {"a box's border round a field",
       kWhite,
       [] {
         auto box = ui::View::create(ui::Rect(10, 10, 180, 40));
         box->layer().setBorderWidth(0.5);
         box->layer().setBorderColor(ui::Color::rgb255(0xC8, 0xC8, 0xC8));
         box->addSubview(ui::TextField::create(ui::Rect(10, 5, 160, 30)));
         return box;
       },
       ui::Rect(10, 20, 1, 10),
       {5, 5}},
      {"a check box's box",
       kWhite,
       [] {
         auto box = ui::CheckBox::create(ui::Rect(10, 10, 100, 30));
         box->setImageForState(ui::Image::named("checkbox3_unchecked"), ui::ControlState::normal);
         box->setImageForState(ui::Image::named("checkbox3_checked"), ui::ControlState::selected);
         box->setTitleForState("同意协议", ui::ControlState::normal);
         return box;
       },
       ui::Rect(10, 12, 3, 26),
       {5, 5}},
      {"a switch's track while off", kWhite, [] { return aSwitch(false); }, ui::Rect(10, 22, 1.5, 6), {5, 5}},
      {"a switch's thumb while off, on its track",
       kWhite,
       [] { return aSwitch(false); },
       ui::Rect(12, 22, 1, 6),
       {50, 25}},
      {"a switch's track while on", kWhite, [] { return aSwitch(true); }, ui::Rect(14, 22, 8, 6), {5, 5}},
      {"a switch's thumb while on, on its track",
       kWhite,
       [] { return aSwitch(true); },
       ui::Rect(40, 20, 10, 10),
       {15, 25}},
      {"a text switch's track", kWhite, aTextSwitch, ui::Rect(45, 18, 10, 10), {5, 5}},
      {"a text switch's knob, on its track", kWhite, aTextSwitch, ui::Rect(18, 18, 8, 8), {50, 23}},
      {"a segmented control's chosen segment", kWhite, segments, ui::Rect(13, 13, 6, 3), {5, 5}},
      {"a segmented control's outline", kWhite, segments, ui::Rect(188.5, 20, 1.5, 10), {5, 5}},
      {"the current page's dot", kWhite, dots, ui::Rect(83, 27.5, 2, 2), {5, 5}},
      {"another page's dot", kWhite, dots, ui::Rect(96.5, 27.5, 1.5, 2), {5, 5}},
      {"another page's dot over a picture",
       kWhite,
       [] {
         // The banner's dots lie over its picture, a sibling below them, not over a background colour.
         auto banner = ui::View::create(ui::Rect(0, 0, 200, 60));
         banner->addSubview(ui::ImageView::create(ui::Image::filled(kBannerRed, {200, 60}, kScale)));
         banner->addSubview(dots());
         return banner;
       },
       ui::Rect(96.5, 27.5, 1.5, 2),
       {92, 28.5}},
      {"the current page's dot against another's", kWhite, dots, ui::Rect(83, 27.5, 2, 2), {100, 28.5}},
      {"a tab's icon while not chosen, on the bar",
       kWhite,
       [] { return tabBar(0); },
       ui::Rect(145, 20, 10, 10),
       {105, 5}},
      {"the chosen tab's icon, on the bar",
       kWhite,
       [] { return tabBar(0); },
       ui::Rect(45, 20, 10, 10),
       {5, 5}},
      {"a bordered button's border",
       kWhite,
       [] {
         auto button = ui::Button::create(ui::Rect(10, 10, 100, 30));
         button->setTitleForState("取消", ui::ControlState::normal);
         button->layer().setBorderWidth(1);
         button->layer().setBorderColor(ui::Color::rgb255(0xC8, 0xC8, 0xC8));
         return button;
       },
       ui::Rect(10, 15, 1, 20),
       {5, 5}},
      {"an icon alone in a button: the eye",
       kWhite,
       [] { return iconButton("Seepassword", ui::Rect(10, 10, 20, 20)); },
       ui::Rect(10, 10, 20, 20),
       {5, 5}},
      {"an icon alone in a button: the back arrow on a light bar",
       kOrangeBar,
       [] { return iconButton("nav_back", ui::Rect(10, 10, 12, 20)); },
       ui::Rect(10, 10, 12, 20),
       {5, 5}},
  };
  return all;
}

render::SurfacePtr paintRow(const Row& row) {
  auto ground = ui::View::create(ui::Rect(0, 0, 200, 60));
  ground->setBackgroundColor(row.ground);
  ground->addSubview(row.make());
  return render::paintToSurface(*ground, kScale);
}

class ControlContrastTest : public ::testing::TestWithParam<Row> {
 protected:
  void TearDown() override { ui::setHighContrast(false); }
};

TEST_P(ControlContrastTest, ThePartStandsThreeToOneFromItsGroundOnlyWhenAskedFor) {
  const Row& row = GetParam();
  ui::setHighContrast(false);
  auto designed = paintRow(row);
  EXPECT_LT(farthestFrom(designed.get(), row.part, row.behind), ui::kControlContrast)
      << "the design's colours stay (and this row would show a fault)";

  ui::setHighContrast(true);
  auto asked = paintRow(row);
  EXPECT_GE(farthestFrom(asked.get(), row.part, row.behind), ui::kControlContrast - 0.05);

  ui::setHighContrast(false);
  auto after = paintRow(row);
  EXPECT_TRUE(probe::samePixels(designed.get(), after.get())) << "with it off again the picture is as before";
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlContrastTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return "Row" + std::to_string(info.index);
                         });

// The other pages' dots are rings under high contrast, so the current page differs in shape as well.
TEST(ControlContrastShapes, UnderHighContrastTheOtherPagesDotsAreHollow) {
  const auto& all = rows();
  const auto found = std::find_if(all.begin(), all.end(),
                                  [](const Row& r) { return std::string(r.what) == "another page's dot"; });
  ASSERT_NE(found, all.end());
  const Row& row = *found;
  for (bool on : {false, true}) {
    ui::setHighContrast(on);
    auto surface = paintRow(row);
    const double centre = ui::contrastRatio(colourAt(surface.get(), {100, 28.5}), kWhite);
    if (on)
      EXPECT_LT(centre, 1.1) << "the ground shows through the ring";
    else
      EXPECT_GT(centre, 2) << "a filled dot";
  }
  ui::setHighContrast(false);
}

// A picture that was not drawn as an icon (a person's photo in a button, here an unnamed pale picture)
// keeps its pixels: only the marks of controls move.
TEST(ControlContrastPictures, APhotoInAButtonKeepsItsPixelsUnderHighContrast) {
  const auto paint = [] {
    auto ground = ui::View::create(ui::Rect(0, 0, 60, 60));
    ground->setBackgroundColor(kWhite);
    auto button = ui::Button::create(ui::Rect(10, 10, 40, 40));
    button->setImageForState(ui::Image::filled(ui::Color::rgb255(230, 230, 230), {40, 40}, kScale),
                             ui::ControlState::normal);
    ground->addSubview(button);
    return render::paintToSurface(*ground, kScale);
  };
  ui::setHighContrast(false);
  auto designed = paint();
  ui::setHighContrast(true);
  auto asked = paint();
  ui::setHighContrast(false);
  EXPECT_TRUE(probe::samePixels(designed.get(), asked.get()));
}

}  // namespace
}  // namespace control_contrast
