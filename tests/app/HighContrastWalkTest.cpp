// Every screen the three tabs lead to, with the desktop's high contrast on, measured on the drawn pixels:
// each text in sight (labels, buttons' titles, cells' texts, fields' texts and placeholders) is drawn at
// least 4.5 : 1 from what is drawn behind its glyphs, and each field's edge, switch, segmented control,
// check box, page dots and icon that marks a control (a tab's, a button's) 3 : 1. A text's ink is found
// by drawing the screen again with that text left out: the pixels inside its frame that change are its
// ink, the same pixels of the picture without it are its ground.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/ScreenWalk.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextSwitch.h"
#include "platform/ui/views/TextView.h"

namespace high_contrast_walk {
namespace {

using namespace screen_walk;
constexpr double kScale = 2;
// A text drawn to the rule stands at 4.5 : 1 before its colour is rounded to the picture's 8 bits.
constexpr double kRounding = 0.05;

ui::Color colourOf(std::uint32_t pixel) {
  return ui::Color::rgb255(static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                           static_cast<int>(pixel & 0xff));
}

// The screen's pictures are opaque (it starts black), so a pixel's value is its colour.
std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                          y * cairo_image_surface_get_stride(surface));
}

// A text's ink as drawn, against the ground drawn behind its glyphs.
struct Ink {
  int pixels = 0;
  ui::Color ink;
  ui::Color ground;
  double ratio = 21;
};

// The pixels of `area` that differ between `shown` and `bare` (the same screen without one text) are the
// text's ink. Its colour is the ink pixel nine tenths of the way up the pixels' own contrasts, which is a
// pixel the glyphs cover whole (their antialiased edges stand lower); its ground is the colour most
// often behind the ink.
Ink inkBetween(cairo_surface_t* shown, cairo_surface_t* bare, const render::PixelRect& area) {
  struct Pixel {
    std::uint32_t ink;
    std::uint32_t ground;
    double ratio;
  };
  std::vector<Pixel> pixels;
  std::map<std::uint32_t, int> grounds;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* a = rowOf(shown, y);
    const std::uint32_t* b = rowOf(bare, y);
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (a[x] == b[x]) continue;
      pixels.push_back({a[x], b[x], ui::contrastRatio(colourOf(a[x]), colourOf(b[x]))});
      ++grounds[b[x]];
    }
  }
  Ink out;
  out.pixels = static_cast<int>(pixels.size());
  if (pixels.empty()) return out;
  const auto at = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() * 9 / 10);
  std::nth_element(pixels.begin(), at, pixels.end(),
                   [](const Pixel& l, const Pixel& r) { return l.ratio < r.ratio; });
  out.ink = colourOf(at->ink);
  const auto mostOften = std::max_element(grounds.begin(), grounds.end(),
                                          [](const auto& l, const auto& r) { return l.second < r.second; });
  out.ground = colourOf(mostOften->first);
  out.ratio = ui::contrastRatio(out.ink, out.ground);
  return out;
}

// How far a field's edge stands: the farthest pixel of `edge` (its bottom) from the colour most often
// behind the field in `bare` (the screen without it) inside `field`. The edge may be the field's own
// border or underline, or the border of the box round it, drawn over it. A track is the colour drawn most
// often along its bottom instead: the thumb's shadow falls there too, and stands out whatever the track.
Ink edgeBetween(cairo_surface_t* shown, cairo_surface_t* bare, const render::PixelRect& field,
                const render::PixelRect& edge, bool track) {
  std::map<std::uint32_t, int> grounds;
  for (int y = field.y; y < field.y + field.height; ++y)
    for (int x = field.x; x < field.x + field.width; ++x) ++grounds[rowOf(bare, y)[x]];
  Ink out;
  if (grounds.empty()) return out;
  out.ground = colourOf(std::max_element(grounds.begin(), grounds.end(), [](const auto& l, const auto& r) {
                          return l.second < r.second;
                        })->first);
  out.ratio = 1;
  std::map<std::uint32_t, int> drawn;
  for (int y = edge.y; y < edge.y + edge.height; ++y)
    for (int x = edge.x; x < edge.x + edge.width; ++x) ++drawn[rowOf(shown, y)[x]];
  if (track && !drawn.empty()) {
    const auto mostOften = std::max_element(drawn.begin(), drawn.end(),
                                            [](const auto& l, const auto& r) { return l.second < r.second; });
    drawn = {*mostOften};
  }
  for (const auto& [value, count] : drawn) {
    const ui::Color pixel = colourOf(value);
    const double ratio = ui::contrastRatio(pixel, out.ground);
    out.pixels += count;
    if (ratio > out.ratio) {
      out.ratio = ratio;
      out.ink = pixel;
    }
  }
  return out;
}

// What is measured: a text (4.5 : 1), a control's drawn parts (3 : 1), and what shows where a control is
// (3 : 1 at its bottom): a field's edge (its border, or its underline where it has none), and a switch's
// track or a segmented control's outline. A control's parts alone would pass on a strong thumb or title
// over a track nobody can see.
enum class Kind { text, control, edge, track };

struct Part {
  std::shared_ptr<ui::View> view;
  std::string said;
  Kind kind = Kind::text;
};

// How to draw the screen without a part: a text's view stays, with its ground and border, and only its
// text (and a field's placeholder) is left out; a control, or a field for its edge, is hidden.

// Empties a label's or text view's text and gives what puts it back, attributed runs and all.
template <typename TextHolder>
std::function<void()> emptied(const std::shared_ptr<TextHolder>& view) {
  const std::string text = view->text();
  const auto attributed = view->attributedText();
  view->setText("");
  return [view, text, attributed] {
    if (attributed) {
      view->setAttributedText(attributed);
    } else {
      view->setText(text);
    }
  };
}

std::function<void()> without(const Part& part) {
  const auto& view = part.view;
  if (part.kind != Kind::text) {
    view->setHidden(true);
    return [view] { view->setHidden(false); };
  }
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
    const std::string text = field->text();
    const std::string placeholder = field->placeholder();
    const auto attributed = field->attributedPlaceholder();
    field->setText("");
    field->setPlaceholder("");
    return [field, text, placeholder, attributed] {
      field->setText(text);
      if (attributed) {
        field->setAttributedPlaceholder(attributed);
      } else {
        field->setPlaceholder(placeholder);
      }
    };
  }
  if (auto box = std::dynamic_pointer_cast<ui::TextView>(view)) return emptied(box);
  auto label = std::dynamic_pointer_cast<ui::Label>(view);
  if (!label) return [] {};
  // A label on no ground of its own is hidden (a button sets its title's text again as it lays out).
  if (!label->backgroundColor() || label->backgroundColor()->isClear()) {
    label->setHidden(true);
    return [label] { label->setHidden(false); };
  }
  return emptied(label);
}

std::vector<const ui::View*> pathTo(const ui::View& view) {
  std::vector<const ui::View*> path;
  for (const ui::View* v = &view; v; v = v->superview().get()) path.push_back(v);
  std::reverse(path.begin(), path.end());
  return path;
}

// Whether `back` is drawn before `front`, so that `front` lies over it: an ancestor, or a subview of an
// earlier sibling of an ancestor.
bool drawnBefore(const ui::View& back, const ui::View& front) {
  const auto a = pathTo(back);
  const auto b = pathTo(front);
  if (a.front() != b.front()) return false;
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;
  if (i == b.size()) return false;
  for (const auto& sibling : a[i - 1]->subviews()) {
    if (sibling.get() == a[i]) return true;
    if (sibling.get() == b[i]) return false;
  }
  return false;
}

// Whether `view` gives itself a ground: a colour or a border.
bool hasGround(const ui::View& view) {
  if (view.isHidden() || view.alpha() < 0.01) return false;
  const auto& ground = view.backgroundColor();
  return (ground && !ground->isClear()) || view.layer().borderWidth() > 0;
}

// Whether `view` draws anything at `p` (window coordinates): a clear cover laid over a control to take its
// taps hides nothing of it. A view of a kind that draws itself is taken to draw wherever it is.
bool drawsAt(const ui::View& view, ui::Point p) {
  if (view.isHidden() || view.alpha() < 0.01) return false;
  if (hasGround(view)) return true;
  if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return !label->text().empty();
  if (const auto* icon = dynamic_cast<const ui::ImageView*>(&view)) return icon->displayedImage() != nullptr;
  if (typeid(view) != typeid(ui::View) && typeid(view) != typeid(ui::Button)) return true;
  for (const auto& sub : view.subviews()) {
    const auto window = sub->window();
    if (window && sub->bounds().contains(sub->convertPointFromView(p, window.get())) && drawsAt(*sub, p))
      return true;
  }
  return false;
}

// Whether what was hit at `p` over `text` hides it: the hit draws there, or a view it lies in that is
// drawn after the text has a ground (a bar the text scrolled under).
bool hidesAt(const ui::View& hit, const ui::View& text, ui::Point p) {
  if (drawnBefore(hit, text)) return false;
  if (drawsAt(hit, p)) return true;
  for (auto view = hit.superview(); view && !drawnBefore(*view, text); view = view->superview())
    if (hasGround(*view)) return true;
  return false;
}

// Whether nothing lies over the text a quarter and three quarters down its middle: a row scrolled under
// a bar shows only a sliver of its glyphs, which nobody is to read.
bool inSight(const ui::View& text) {
  auto window = text.window();
  if (!window) return true;
  const ui::Rect b = text.bounds();
  for (double down : {0.25, 0.75}) {
    const ui::Point p = text.convertPointToView({b.midX(), b.minY() + b.height() * down}, window.get());
    if (!window->bounds().contains(p)) return false;
    const auto hit = window->hitTest(p);
    if (hit && hidesAt(*hit, text, p)) return false;
  }
  return true;
}

// An icon drawn for us that tells what a control does (a tab's, a button's): a picture of icon size
// inside a control, not its stretched ground nor a photo someone chose. A check box's picture is measured
// as the box itself.
bool marksAControl(const std::shared_ptr<ui::View>& view) {
  constexpr double kLargestIcon = 64;
  const auto icon = std::dynamic_pointer_cast<ui::ImageView>(view);
  const auto control = std::dynamic_pointer_cast<ui::Control>(view->superview());
  if (!icon || !control || std::dynamic_pointer_cast<ui::CheckBox>(control)) return false;
  const auto image = icon->displayedImage();
  if (!image || image->isResizable() || image->size().width > kLargestIcon ||
      image->size().height > kLargestIcon)
    return false;
  if (const auto button = std::dynamic_pointer_cast<ui::Button>(control);
      button && button->backgroundImageView() == icon)
    return false;
  return image->renderingMode() == ui::Image::RenderingMode::alwaysTemplate || !image->name().empty();
}

// The parts a person sees: shown views' labels, text inputs and controls, inside the front-most alert or
// sheet while one is up (what lies under its dimming is not to be read then).
std::vector<Part> partsInSight() {
  std::vector<Part> out;
  const auto windows = ui::accessibilityWindows();
  const auto modal = ui::accessibilityModalView(windows);
  std::function<void(const std::shared_ptr<ui::View>&, bool)> walk =
      [&](const std::shared_ptr<ui::View>& view, bool inFront) {
        if (view->isHidden() || view->alpha() < 0.01) return;
        inFront = inFront || view == modal;
        std::string said;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
          said = label->text();
        } else if (auto input = std::dynamic_pointer_cast<ui::TextField>(view)) {
          said = input->text().empty() ? input->placeholder() : input->text();
        } else if (auto box = std::dynamic_pointer_cast<ui::TextView>(view)) {
          said = box->text();
        }
        if (inFront && inSight(*view)) {
          if (!said.empty()) out.push_back({view, said, Kind::text});
          // The field being edited shows the focus ring round it instead, 3 : 1 on any ground.
          if (std::dynamic_pointer_cast<ui::TextField>(view) &&
              ui::Responder::currentFirstResponderView() != view.get())
            out.push_back({view, "the edge of " + ui::accessibilityLabelOf(*view), Kind::edge});
          // A check box's box and mark are its picture; its title is a text of its own.
          if (auto box = std::dynamic_pointer_cast<ui::CheckBox>(view))
            out.push_back({box->imageView(), ui::accessibilityLabelOf(*view), Kind::control});
          if (marksAControl(view)) {
            const std::string control = ui::accessibilityLabelOf(*view->superview());
            out.push_back({view, "the icon of " + control, Kind::control});
          }
          const bool tracked = std::dynamic_pointer_cast<ui::Switch>(view) ||
                               std::dynamic_pointer_cast<ui::TextSwitch>(view) ||
                               std::dynamic_pointer_cast<ui::SegmentedControl>(view);
          if (tracked || std::dynamic_pointer_cast<ui::PageControl>(view))
            out.push_back({view, ui::accessibilityLabelOf(*view), Kind::control});
          if (tracked) out.push_back({view, "the track of " + ui::accessibilityLabelOf(*view), Kind::track});
        }
        for (const auto& sub : view->subviews()) walk(sub, inFront);
      };
  for (const auto& window : windows) {
    walk(window, !modal);
    for (const auto& overlay : window->overlayViews()) walk(overlay, !modal);
  }
  return out;
}

class HighContrastWalkTest : public ScreenWalk {
 protected:
  void SetUp() override {
    ui::setHighContrast(true);
    ScreenWalk::SetUp();
  }
  void TearDown() override {
    ScreenWalk::TearDown();
    ui::setHighContrast(false);
  }

  void atScreen(const std::string& path) override {
    const std::string kind = kindOf(where());
    auto shown = render::paintScreen(kScale);
    // The picture each text is left out of: a copy of the screen, its text's frame drawn again without it
    // and then put back, so each text costs the pixels of its own frame.
    auto bare = render::paintScreen(kScale);
    const auto windows = ui::Application::shared().windows();
    const ui::Rect screen = ui::Screen::main().bounds();
    for (const auto& text : partsInSight()) {
      auto window = text.view->window();
      if (!window) continue;
      // Where its glyphs may fall: a text may be drawn past its view's bounds.
      ui::Rect drawn = text.view->paintedExtent().unionWith(text.view->bounds());
      ui::Rect frame = text.view->convertRectToView(drawn, nullptr);
      frame = frame.offsetBy(window->frame().x(), window->frame().y()).intersection(screen);
      if (frame.isEmpty()) continue;
      const render::PixelRect area = render::coveringPixels(frame, kScale);
      const auto putBack = without(text);
      render::paintScreenInto(bare.get(), windows, kScale, {frame});
      putBack();
      const ui::Rect b = text.view->bounds();
      const ui::Rect bottom =
          text.view->convertRectToView(ui::Rect(b.minX() + 3, b.maxY() - 1.5, b.width() - 6, 1.5), nullptr);
      const Ink ink =
          text.kind == Kind::edge || text.kind == Kind::track
              ? edgeBetween(shown.get(), bare.get(), area,
                            render::coveringPixels(
                                bottom.offsetBy(window->frame().x(), window->frame().y()).intersection(frame),
                                kScale),
                            text.kind == Kind::track)
              : inkBetween(shown.get(), bare.get(), area);
      for (int y = area.y; y < area.y + area.height; ++y)
        std::memcpy(rowOf(bare.get(), y) + area.x, rowOf(shown.get(), y) + area.x,
                    static_cast<std::size_t>(area.width) * sizeof(std::uint32_t));
      const bool isText = text.kind == Kind::text;
      ++(isText ? texts_ : controls_);
      const double wanted = isText ? ui::kTextContrast : ui::kControlContrast;
      const double ratio = ink.ratio;
      if (ink.pixels == 0 || ratio >= wanted - kRounding) continue;
      std::ostringstream fault;
      fault << path << ": \"" << text.said << "\" " << ink.ink << " on " << ink.ground << " stands " << ratio
            << " : 1";
      // One fault a part on a kind of screen, however many ways lead there.
      found_.try_emplace(kind + "|" + text.said, fault.str());
    }
  }

  std::map<std::string, std::string> found_;
  int texts_ = 0;
  int controls_ = 0;
};

TEST_P(HighContrastWalkTest, TextsStandFourAndAHalfAndControlsThreeToOneFromWhatIsDrawnBehindThem) {
  ASSERT_NO_FATAL_FAILURE(walkTheCase());
  std::string all;
  for (const auto& [key, fault] : found_) all += "\n  " + fault;
  EXPECT_TRUE(found_.empty()) << found_.size() << " texts or controls too faint over " << visited_.size()
                              << " screens:" << all;
  EXPECT_GT(texts_, 0) << "the walk measured texts";
  std::cout << "[ measured ] " << texts_ << " texts and " << controls_ << " controls and icons on "
            << visited_.size() << " screens from " << GetParam() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Tabs, HighContrastWalkTest, ::testing::ValuesIn(tabCases()), tabCaseName);
INSTANTIATE_TEST_SUITE_P(Opened, HighContrastWalkTest, ::testing::ValuesIn(openedCases()), openedCaseName);

}  // namespace
}  // namespace high_contrast_walk
