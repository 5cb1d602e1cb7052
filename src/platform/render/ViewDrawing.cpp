#include "platform/render/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <cairo.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextSwitch.h"
#include "platform/ui/WebView.h"

namespace render {

namespace {

void drawLabel(Canvas& canvas, const ui::Label& label) {
  if (label.text().empty()) return;
  canvas.drawText(label.textStyle(), label.textDrawingRect());
}

void drawImageView(Canvas& canvas, const ui::ImageView& view) {
  auto image = view.displayedImage();
  if (!image) return;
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

void drawTextInput(Canvas& canvas, const ui::TextInput& input) {
  const ui::TextInputAppearance a = input.appearance();
  const ui::Rect border = a.border;
  if (a.background) {
    canvas.drawImage(*a.background, border);
  } else {
    switch (a.borderStyle) {
      case ui::TextBorderStyle::roundedRect:
        if (a.fillsBorder) canvas.fillRect(border, ui::Color::whiteColor(), 5);
        canvas.strokeInside(border, ui::Color::rgb255(204, 204, 204), 0.5, 5);
        break;
      case ui::TextBorderStyle::line:
        canvas.strokeInside(border, ui::Color::blackColor(), 1);
        break;
      case ui::TextBorderStyle::bezel:
        canvas.strokeInside(border, ui::Color::rgb255(128, 128, 128), 1);
        canvas.line({border.minX() + 1, border.minY() + 1.5}, {border.maxX() - 1, border.minY() + 1.5},
                    ui::Color::rgb255(200, 200, 200), 1);
        break;
      case ui::TextBorderStyle::none:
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
    canvas.setColor(ui::Color::rgb255(180, 180, 186));
    cairo_fill(cr);
    double arm = radius * 0.4;
    canvas.line({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, ui::Color::whiteColor(), 1.5);
    canvas.line({c.x + arm, c.y - arm}, {c.x - arm, c.y + arm}, ui::Color::whiteColor(), 1.5);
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
  if (control.isOn()) {
    canvas.fillRect(track, dimmedUnlessEnabled(control.onTintColor(), control), radius);
  } else {
    canvas.fillRect(track, dimmedUnlessEnabled(ui::Color::whiteColor(), control), radius);
    canvas.strokeInside(track, dimmedUnlessEnabled(ui::Color::rgb255(229, 229, 234), control), 1.5, radius);
  }
  const double knob = track.height() - 4;
  const double x = control.isOn() ? track.maxX() - 2 - knob : track.x() + 2;
  const ui::Rect thumb(x, track.y() + 2, knob, knob);
  canvas.fillRect(thumb.offsetBy(0, 1), ui::Color::colorWithWhiteAlpha(0, 0.12), knob / 2);
  canvas.fillRect(thumb, dimmedUnlessEnabled(control.thumbTintColor(), control), knob / 2);
  canvas.strokeInside(thumb, ui::Color::colorWithWhiteAlpha(0, 0.08), 0.5, knob / 2);
}

void drawTextSwitch(Canvas& canvas, const ui::TextSwitch& control) {
  const ui::Rect b = control.bounds();
  const double radius = b.height() / 2;
  const ui::Color track = control.isOn() ? control.onTintColor() : control.offTintColor();
  canvas.fillRect(b, dimmedUnlessEnabled(track, control), radius);
  const ui::Rect knob = control.knobRect();
  canvas.fillRect(knob.offsetBy(0, 1), ui::Color::colorWithWhiteAlpha(0, 0.12), knob.height() / 2);
  canvas.fillRect(knob, dimmedUnlessEnabled(control.thumbTintColor(), control), knob.height() / 2);
  if (control.currentText().empty()) return;
  ui::TextStyle style;
  style.text = ui::AttributedString(control.currentText());
  style.font = control.textFont();
  style.color = dimmedUnlessEnabled(control.textColor(), control);
  style.alignment = ui::TextAlignment::center;
  style.lineBreakMode = ui::LineBreakMode::clipping;
  style.numberOfLines = 1;
  drawClippedText(canvas, style, control.textRect());
}

void drawSegmentedControl(Canvas& canvas, const ui::SegmentedControl& control) {
  const ui::Rect b = control.bounds();
  const ui::Color tint = dimmedUnlessEnabled(control.tintColor(), control);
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
    style.alignment = ui::TextAlignment::center;
    style.numberOfLines = 1;
    canvas.drawText(style, r.insetBy(4, 0).isNull() ? r : r.insetBy(4, 0));
  }
  cairo_restore(cr);
  canvas.strokeInside(b, tint, 1, radius);
}

void drawPageControl(Canvas& canvas, const ui::PageControl& control) {
  if (!control.showsDots()) return;
  cairo_t* cr = canvas.cr();
  for (int i = 0; i < control.numberOfPages(); ++i) {
    const ui::Rect r = control.rectForDotAtIndex(i);
    cairo_new_path(cr);
    cairo_arc(cr, r.midX(), r.midY(), std::min(r.width(), r.height()) / 2, 0, 2 * M_PI);
    canvas.setColor(i == control.currentPage() ? control.currentPageIndicatorTintColor()
                                               : control.pageIndicatorTintColor());
    cairo_fill(cr);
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

}  // namespace

void drawContent(Canvas& canvas, const ui::View& view) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return drawLabel(canvas, *label);
  if (auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) return drawImageView(canvas, *imageView);
  if (auto* input = ui::TextInput::of(&view)) return drawTextInput(canvas, *input);
  if (auto* toggle = dynamic_cast<const ui::TextSwitch*>(&view)) return drawTextSwitch(canvas, *toggle);
  if (auto* toggle = dynamic_cast<const ui::Switch*>(&view)) return drawSwitch(canvas, *toggle);
  if (auto* segments = dynamic_cast<const ui::SegmentedControl*>(&view))
    return drawSegmentedControl(canvas, *segments);
  if (auto* pages = dynamic_cast<const ui::PageControl*>(&view)) return drawPageControl(canvas, *pages);
  if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view))
    return drawActivityIndicator(canvas, *spinner);
  // A page of a real engine, as the engine pictured it last.
  if (auto* web = dynamic_cast<const ui::WebView*>(&view)) {
    if (auto snapshot = web->pageSnapshot()) canvas.drawImage(*snapshot, web->bounds());
  }
}

void drawOverlay(Canvas& canvas, const ui::View& view) {
  (void)canvas;
  (void)view;
}

}  // namespace render
