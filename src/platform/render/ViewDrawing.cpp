#include "platform/render/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <cairo.h>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TextSwitch.h"
#include "platform/ui/web/WebView.h"

namespace render {

ui::Color controlPartColor(const ui::Color& color, const ui::View& view) {
  return ui::isHighContrast() ? ui::controlColorOn(color, ui::backgroundBehind(view)) : color;
}

bool edgesAControl(const ui::View& view) {
  if (dynamic_cast<const ui::Control*>(&view) || ui::TextInput::of(&view)) return true;
  const auto& subviews = view.subviews();
  return std::any_of(subviews.begin(), subviews.end(),
                     [](const auto& sub) { return ui::TextInput::of(sub.get()) != nullptr; });
}

namespace {

// Under high contrast a control's edge is never thinner than a point: a hairline is half a pixel on a
// plain screen, and its blur brings any colour halfway back to the ground.
double controlEdgeWidth(double width) {
  return ui::isHighContrast() ? std::max(width, 1.0) : width;
}

// A pixel's colour, premultiplied ARGB as Cairo keeps it.
ui::Color unpremultiplied(std::uint32_t v) {
  const double a = (v >> 24) / 255.0;
  if (a <= 0) return ui::Color::clearColor();
  return ui::Color{((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a, (v & 0xff) / 255.0 / a, a};
}

std::uint32_t premultiplied(const ui::Color& c) {
  const auto channel = [](double x) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255));
  };
  const double a = std::clamp(c.alpha, 0.0, 1.0);
  return channel(a) << 24 | channel(c.red * a) << 16 | channel(c.green * a) << 8 | channel(c.blue * a);
}

// Whether a pixel of an icon is something drawn rather than a fill of the ground's own shade: darker
// than a light ground (lighter than a dark one), or clearly apart from it whichever way. A white fill
// inside a box on a pale grey ground stays white; the box's pale edge and a white arrow on a coloured
// bar are taken apart from the ground.
bool isInk(const ui::Color& pixel, const ui::Color& ground) {
  const double ratio = ui::contrastRatio(pixel, ground);
  const bool lightGround = ui::contrastRatio(ui::Color::blackColor(), ground) >=
                           ui::contrastRatio(ui::Color::whiteColor(), ground);
  const bool towardsEnd = lightGround == (ui::contrastRatio(pixel, ui::Color::whiteColor()) >=
                                          ui::contrastRatio(ground, ui::Color::whiteColor()));
  return ratio >= (towardsEnd ? 1.1 : 1.5);
}

// An icon's pixels taken far enough from `ground`. Icons have few distinct colours, so each is worked
// out once.
std::shared_ptr<ui::Image> iconStandingOut(const ui::Image& icon, const ui::Color& ground) {
  cairo_surface_t* from = icon.surface();
  if (!from || cairo_surface_get_type(from) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(from) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  cairo_surface_flush(from);
  const int width = cairo_image_surface_get_width(from);
  const int height = cairo_image_surface_get_height(from);
  cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(to) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(to);
    return nullptr;
  }
  std::unordered_map<std::uint32_t, std::uint32_t> done;
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(from) +
                                                            y * cairo_image_surface_get_stride(from));
    auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(to) +
                                                 y * cairo_image_surface_get_stride(to));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = in[x];
      auto [it, fresh] = done.try_emplace(v, v);
      if (fresh && (v >> 24) != 0) {
        const ui::Color pixel = unpremultiplied(v);
        if (isInk(pixel, ground)) it->second = premultiplied(ui::controlColorOn(pixel, ground));
      }
      out[x] = it->second;
    }
  }
  cairo_surface_mark_dirty(to);
  auto image = ui::Image::fromSurface(to, icon.scale());
  cairo_surface_destroy(to);
  return image;
}

// The icons already taken apart from their grounds, kept while their images live.
std::shared_ptr<ui::Image> cachedIconStandingOut(const std::shared_ptr<ui::Image>& icon,
                                                 const ui::Color& ground) {
  struct Entry {
    std::weak_ptr<ui::Image> icon;
    std::shared_ptr<ui::Image> shown;
  };
  static std::mutex lock;
  static std::map<std::pair<const ui::Image*, std::uint32_t>, Entry> cache;
  constexpr std::size_t kMaxEntries = 128;
  const auto key = std::make_pair(icon.get(), premultiplied(ground));
  std::lock_guard<std::mutex> guard(lock);
  if (auto it = cache.find(key); it != cache.end() && it->second.icon.lock() == icon) return it->second.shown;
  if (cache.size() >= kMaxEntries) cache.clear();
  auto shown = iconStandingOut(*icon, ground);
  cache[key] = Entry{icon, shown};
  return shown;
}

// An image that marks a control: a button's icon, a check box's box, a tab's icon. Pictures that were
// not drawn for us (a person's photo in a button), stretched grounds and pictures larger than an icon
// keep their pixels.
bool isControlIcon(const ui::ImageView& view, const ui::Image& image) {
  constexpr double kLargestIcon = 64;
  const auto parent = view.superview();
  if (!parent || !dynamic_cast<const ui::Control*>(parent.get()) || image.isResizable() ||
      image.size().width > kLargestIcon || image.size().height > kLargestIcon)
    return false;
  if (const auto* button = dynamic_cast<const ui::Button*>(parent.get());
      button && button->backgroundImageView().get() == &view)
    return false;
  return image.renderingMode() == ui::Image::RenderingMode::alwaysTemplate || !image.name().empty();
}

void drawLabel(Canvas& canvas, const ui::Label& label) {
  if (label.text().empty()) return;
  canvas.drawText(label.textStyle(), label.textDrawingRect());
}

void drawImageView(Canvas& canvas, const ui::ImageView& view) {
  auto image = view.displayedImage();
  if (!image) return;
  if (ui::isHighContrast() && isControlIcon(view, *image)) {
    const ui::Color ground = ui::backgroundBehind(view);
    if (image->renderingMode() == ui::Image::RenderingMode::alwaysTemplate)
      return canvas.drawImage(*image, view.imageRect(), ui::controlColorOn(view.tintColor(), ground));
    if (auto shown = cachedIconStandingOut(image, ground)) image = shown;
  }
  canvas.drawImage(*image, view.imageRect(), view.tintColor());
}

// Text that may not spill out of its rectangle (a field's text, a switch's caption).
// Laid out in `layout`, which may stick out of `rect` on the left (a field showing the end of its text).
void drawClippedText(Canvas& canvas, const ui::TextStyle& style, const ui::Rect& rect,
                     std::optional<ui::Rect> layout = std::nullopt) {
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr);
  canvas.drawText(style, layout.value_or(rect));
  cairo_restore(cr);
}

// The platform's tint: the caret and the composing text's underline; the selection is a light wash of it.
const ui::Color kCaretColor = ui::Color::rgb255(0, 122, 255);
const ui::Color kSelectionColor = ui::Color::rgb255(0, 122, 255).withAlpha(0.25);

// What editing adds to a text input's text, each where the input says (a null rectangle: nothing): the
// selection under the text, the composing text's underline and the caret over it, within `clip`.
void drawEditing(Canvas& canvas, const ui::Rect& clip, const ui::Rect& selection, const ui::Rect& marked,
                 const ui::Rect& caret) {
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_rectangle(cr, clip.x(), clip.y(), clip.width(), clip.height());
  cairo_clip(cr);
  if (!selection.isEmpty()) canvas.fillRect(selection, kSelectionColor);
  if (!marked.isEmpty())
    canvas.line({marked.minX(), marked.maxY() - 0.5}, {marked.maxX(), marked.maxY() - 0.5}, kCaretColor, 1);
  if (!caret.isEmpty()) canvas.fillRect(caret, kCaretColor);
  cairo_restore(cr);
}

const ui::Color kFieldEdge = ui::Color::rgb255(204, 204, 204);

void drawTextInput(Canvas& canvas, const ui::TextInput& input, const ui::View& view) {
  const ui::TextInputAppearance a = input.appearance();
  const ui::Rect border = a.border;
  if (a.background) {
    canvas.drawImage(*a.background, border);
  } else {
    switch (a.borderStyle) {
      case ui::TextBorderStyle::roundedRect:
        if (a.fillsBorder) canvas.fillRect(border, ui::Color::whiteColor(), 5);
        canvas.strokeInside(border, controlPartColor(kFieldEdge, view), controlEdgeWidth(0.5), 5);
        break;
      case ui::TextBorderStyle::line:
        canvas.strokeInside(border, controlPartColor(ui::Color::blackColor(), view), 1);
        break;
      case ui::TextBorderStyle::bezel:
        canvas.strokeInside(border, controlPartColor(ui::Color::rgb255(128, 128, 128), view), 1);
        canvas.line({border.minX() + 1, border.minY() + 1.5}, {border.maxX() - 1, border.minY() + 1.5},
                    ui::Color::rgb255(200, 200, 200), 1);
        break;
      case ui::TextBorderStyle::none:
        // A field drawn as bare text on its ground shows where it is by an underline, when asked.
        if (ui::isHighContrast() && view.layer().borderWidth() <= 0)
          canvas.line({border.minX(), border.maxY() - 0.5}, {border.maxX(), border.maxY() - 0.5},
                      controlPartColor(kFieldEdge, view), 1);
        break;
    }
  }
  for (const ui::Rect& r : a.selection) drawEditing(canvas, a.textRect, r, {}, {});
  if (a.layout) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, a.textRect.x(), a.textRect.y(), a.textRect.width(), a.textRect.height());
    cairo_clip(cr);
    canvas.drawTextLayout(*a.layout, a.layoutOrigin);
    cairo_restore(cr);
  }
  if (a.style) drawClippedText(canvas, *a.style, a.textRect, a.styleRect);
  for (const ui::Rect& r : a.marked) drawEditing(canvas, a.textRect, {}, r, {});
  drawEditing(canvas, a.textRect, {}, {}, a.caret);

  if (a.clearButton) {
    cairo_t* cr = canvas.cr();
    const ui::Rect r = *a.clearButton;
    ui::Point c = r.center();
    double radius = std::min(r.width(), r.height()) / 2;
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * M_PI);
    const ui::Color disc = controlPartColor(ui::Color::rgb255(180, 180, 186), view);
    canvas.setColor(disc);
    cairo_fill(cr);
    double arm = radius * 0.4;
    const ui::Color cross = ui::controlColorOn(ui::Color::whiteColor(), disc);
    canvas.line({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, cross, 1.5);
    canvas.line({c.x + arm, c.y - arm}, {c.x - arm, c.y + arm}, cross, 1.5);
  }
}

// A control that is not enabled shows at half strength.
ui::Color dimmedUnlessEnabled(const ui::Color& c, const ui::Control& control) {
  return control.isEnabled() ? c : c.withAlpha(c.alpha * 0.5);
}

void drawSwitch(Canvas& canvas, const ui::Switch& control) {
  const ui::Rect b = control.bounds();
  const ui::Rect track(b.x(), b.y(), ui::Switch::kSize.width, ui::Switch::kSize.height);
  const double radius = track.height() / 2;
  // What shows under the thumb: the on tint, or the off track's white.
  ui::Color trackFill = ui::Color::whiteColor();
  if (control.isOn()) {
    trackFill = controlPartColor(control.onTintColor(), control);
    canvas.fillRect(track, dimmedUnlessEnabled(trackFill, control), radius);
  } else {
    canvas.fillRect(track, dimmedUnlessEnabled(trackFill, control), radius);
    canvas.strokeInside(
        track, dimmedUnlessEnabled(controlPartColor(ui::Color::rgb255(229, 229, 234), control), control), 1.5,
        radius);
  }
  const double knob = track.height() - 4;
  const double x = control.isOn() ? track.maxX() - 2 - knob : track.x() + 2;
  const ui::Rect thumb(x, track.y() + 2, knob, knob);
  canvas.fillRect(thumb.offsetBy(0, 1), ui::Color::colorWithWhiteAlpha(0, 0.12), knob / 2);
  canvas.fillRect(thumb, dimmedUnlessEnabled(control.thumbTintColor(), control), knob / 2);
  // The thumb's edge is what tells it from a track of its own colour.
  const ui::Color edge = ui::Color::colorWithWhiteAlpha(0, 0.08);
  canvas.strokeInside(thumb, ui::isHighContrast() ? ui::controlColorOn(edge, trackFill) : edge,
                      controlEdgeWidth(0.5), knob / 2);
}

void drawTextSwitch(Canvas& canvas, const ui::TextSwitch& control) {
  const ui::Rect b = control.bounds();
  const double radius = b.height() / 2;
  const ui::Color track =
      controlPartColor(control.isOn() ? control.onTintColor() : control.offTintColor(), control);
  canvas.fillRect(b, dimmedUnlessEnabled(track, control), radius);
  const ui::Rect knob = control.knobRect();
  canvas.fillRect(knob.offsetBy(0, 1), ui::Color::colorWithWhiteAlpha(0, 0.12), knob.height() / 2);
  const ui::Color thumb =
      ui::isHighContrast() ? ui::controlColorOn(control.thumbTintColor(), track) : control.thumbTintColor();
  canvas.fillRect(knob, dimmedUnlessEnabled(thumb, control), knob.height() / 2);
  if (control.currentText().empty()) return;
  ui::TextStyle style;
  style.text = ui::AttributedString(control.currentText());
  style.font = control.textFont();
  style.color = dimmedUnlessEnabled(control.textColor(), control);
  if (ui::isHighContrast()) style.readableOn = track;
  style.alignment = ui::TextAlignment::center;
  style.lineBreakMode = ui::LineBreakMode::clipping;
  style.numberOfLines = 1;
  drawClippedText(canvas, style, control.textRect());
}

void drawSegmentedControl(Canvas& canvas, const ui::SegmentedControl& control) {
  const ui::Rect b = control.bounds();
  const ui::Color tint = dimmedUnlessEnabled(controlPartColor(control.tintColor(), control), control);
  const double radius = 4;
  const int selected =
      control.isMomentary() ? ui::SegmentedControl::kNoSegment : control.selectedSegmentIndex();
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  canvas.roundedRectPath(b, radius);
  cairo_clip(cr);
  for (int i = 0; i < control.numberOfSegments(); ++i) {
    const ui::Rect r = control.rectForSegmentAtIndex(i);
    const bool isSelected = i == selected;
    if (isSelected) canvas.fillRect(r, tint);
    if (i > 0) canvas.line({r.minX(), b.minY()}, {r.minX(), b.maxY()}, tint, 1);
    const unsigned state = isSelected ? ui::ControlState::selected : ui::ControlState::normal;
    const ui::TextAttributes attributes = control.titleTextAttributesForState(state);
    ui::Color colour = attributes.color.value_or(isSelected ? ui::Color::whiteColor() : tint);
    if (!control.isEnabledForSegmentAtIndex(i)) colour = colour.withAlpha(colour.alpha * 0.4);
    if (auto image = control.imageForSegmentAtIndex(i)) {
      ui::Size s = image->size();
      ui::Rect at(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height);
      canvas.drawImage(*image, at, colour);
      continue;
    }
    ui::TextStyle style;
    style.text = ui::AttributedString(control.titleForSegmentAtIndex(i));
    style.font = attributes.font.value_or(ui::Font::systemFontOfSize(13));
    style.color = colour;
    if (ui::isHighContrast()) style.readableOn = isSelected ? tint : ui::backgroundBehind(control);
    style.alignment = ui::TextAlignment::center;
    style.numberOfLines = 1;
    canvas.drawText(style, r.insetBy(4, 0).isNull() ? r : r.insetBy(4, 0));
  }
  cairo_restore(cr);
  canvas.strokeInside(b, tint, 1, radius);
}

// The colour already painted at `p` (user space) in the picture being drawn, where it can be read: dots
// lie over a banner's picture, which no background colour tells. None inside a translucent view's group,
// outside the part being painted again, or where nothing is painted yet.
std::optional<ui::Color> paintedAt(cairo_t* cr, ui::Point p) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      !cairo_in_clip(cr, p.x, p.y))
    return std::nullopt;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return std::nullopt;
  double x = p.x, y = p.y, offsetX = 0, offsetY = 0;
  cairo_user_to_device(cr, &x, &y);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  const double column = std::floor(x + offsetX), row = std::floor(y + offsetY);
  if (column < 0 || row < 0 || column >= cairo_image_surface_get_width(target) ||
      row >= cairo_image_surface_get_height(target))
    return std::nullopt;
  cairo_surface_flush(target);
  const auto* line = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(target) + static_cast<int>(row) * cairo_image_surface_get_stride(target));
  std::uint32_t v = line[static_cast<int>(column)];
  if (format == CAIRO_FORMAT_RGB24) v |= 0xff000000u;
  const ui::Color painted = unpremultiplied(v);
  if (painted.alpha <= 0) return std::nullopt;
  return painted;
}

void drawPageControl(Canvas& canvas, const ui::PageControl& control) {
  if (!control.showsDots()) return;
  cairo_t* cr = canvas.cr();
  const bool rings = ui::isHighContrast();
  for (int i = 0; i < control.numberOfPages(); ++i) {
    const ui::Rect r = control.rectForDotAtIndex(i);
    const bool current = i == control.currentPage();
    const double outer = std::min(r.width(), r.height()) / 2;
    const ui::Color designed =
        current ? control.currentPageIndicatorTintColor() : control.pageIndicatorTintColor();
    const ui::Color colour =
        rings
            ? ui::controlColorOn(designed, paintedAt(cr, r.center()).value_or(ui::backgroundBehind(control)))
            : designed;
    cairo_new_path(cr);
    // Under high contrast the other pages are rings round the ground, so the current one differs from
    // them in shape as well as colour.
    const double line = 1.5;
    cairo_arc(cr, r.midX(), r.midY(), rings && !current ? outer - line / 2 : outer, 0, 2 * M_PI);
    canvas.setColor(colour);
    if (rings && !current) {
      cairo_set_line_width(cr, line);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

void drawActivityIndicator(Canvas& canvas, const ui::ActivityIndicatorView& view) {
  // One still frame of the spinner: twelve spokes fading round the circle.
  const ui::Rect b = view.bounds();
  const ui::Point c = b.center();
  const double outer = std::min(b.width(), b.height()) / 2;
  const double inner = outer * 0.5;
  const double width = outer * 0.16;
  cairo_t* cr = canvas.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 6;
    ui::Color colour = view.color();
    colour.alpha *= 1.0 - 0.7 * i / 11.0;
    cairo_new_path(cr);
    cairo_move_to(cr, c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner);
    cairo_line_to(cr, c.x + std::cos(angle) * (outer - width / 2),
                  c.y + std::sin(angle) * (outer - width / 2));
    canvas.setColor(colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A page of a real engine, on its ground, as the engine pictured it last.
void drawWebView(Canvas& canvas, const ui::WebView& web) {
  if (web.engine()) canvas.fillRect(web.bounds(), ui::WebView::kLivePageGround);
  if (auto snapshot = web.pageSnapshot()) canvas.drawImage(*snapshot, web.bounds());
}

// Each view calls the way it is drawn; the canvas is the one being painted.
class CanvasContentPainter final : public ui::ContentPainter {
 public:
  explicit CanvasContentPainter(Canvas& canvas) : canvas_(canvas) {}

  void paintLabel(const ui::Label& label) override { drawLabel(canvas_, label); }
  void paintImageView(const ui::ImageView& view) override { drawImageView(canvas_, view); }
  void paintTextInput(const ui::TextInput& input) override {
    drawTextInput(canvas_, input, input.textInputView());
  }
  void paintSwitch(const ui::Switch& control) override { drawSwitch(canvas_, control); }
  void paintTextSwitch(const ui::TextSwitch& control) override { drawTextSwitch(canvas_, control); }
  void paintSegmentedControl(const ui::SegmentedControl& control) override {
    drawSegmentedControl(canvas_, control);
  }
  void paintPageControl(const ui::PageControl& control) override { drawPageControl(canvas_, control); }
  void paintActivityIndicator(const ui::ActivityIndicatorView& view) override {
    drawActivityIndicator(canvas_, view);
  }
  void paintWebView(const ui::WebView& view) override { drawWebView(canvas_, view); }

 private:
  Canvas& canvas_;
};

}  // namespace

void drawContent(Canvas& canvas, const ui::View& view) {
  CanvasContentPainter painter(canvas);
  view.paintContent(painter);
}

void drawOverlay(Canvas& canvas, const ui::View& view) {
  (void)canvas;
  (void)view;
}

}  // namespace render
