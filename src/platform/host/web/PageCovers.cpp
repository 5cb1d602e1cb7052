#include "platform/host/web/PageCovers.h"

#include <algorithm>
#include <cmath>

#include "platform/host/web/PageVisibility.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/View.h"

namespace host {

namespace {

// The parts of `view` (and its subviews) that draw something, within `clip` (screen points): a view that
// draws nothing of its own but holds others (a progress bar's track) counts by what they draw, so the
// page stays live around a bar that only slides in, and where the bar rests hidden.
void addDrawn(const ui::View& view, const ui::Window& window, ui::Rect clip, std::vector<ui::Rect>& parts) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
  const ui::Rect onScreen(r.x() + window.frame().x(), r.y() + window.frame().y(), r.width(), r.height());
  const ui::Rect shown = onScreen.intersection(clip);
  if (shown.width() <= 0 || shown.height() <= 0) return;
  const auto background = view.backgroundColor();
  if (view.subviews().empty() || (background && background->alpha > 0)) {
    parts.push_back(shown);
    return;
  }
  if (view.clipsToBounds()) clip = shown;
  for (const auto& subview : view.subviews()) addDrawn(*subview, window, clip, parts);
}

}  // namespace

std::vector<ui::Rect> inFrontOf(const ui::View& page, const ui::Window& window, const ui::Rect& onScreen) {
  std::vector<ui::Rect> parts;
  visitInFrontOf(page, window, [&](const ui::View& view, const ui::Window& itsWindow) {
    addDrawn(view, itsWindow, onScreen, parts);
    return false;
  });
  // The keyboard's ring is drawn over every view: its halo round a control beside the page reaches over
  // the page's edge.
  if (auto ring = ui::KeyboardFocus::shared().ringExtent()) {
    const ui::Rect over = ring->intersection(onScreen);
    if (over.width() > 0 && over.height() > 0) parts.push_back(over);
  }
  return parts;
}

PageCovers::~PageCovers() {
  for (auto& cover : covers_) {
    if (GtkWidget* parent = gtk_widget_get_parent(cover.widget)) {
      if (GTK_IS_OVERLAY(parent)) gtk_overlay_remove_overlay(GTK_OVERLAY(parent), cover.widget);
    }
    g_object_unref(cover.widget);
  }
}

void PageCovers::show(const std::vector<ui::Rect>& rects, const ScreenFit& fit) {
  fit_ = fit;
  while (covers_.size() < rects.size() && overlay_) {
    Cover cover;
    cover.widget = gtk_drawing_area_new();
    g_object_ref_sink(cover.widget);
    // The pointer goes through to the page beneath, as it goes through a bar on the phone.
    gtk_widget_set_can_target(cover.widget, FALSE);
    gtk_widget_set_visible(cover.widget, FALSE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(cover.widget), onDraw, this, nullptr);
    gtk_overlay_add_overlay(overlay_, cover.widget);
    covers_.push_back(cover);
  }
  bool moved = false;
  for (std::size_t i = 0; i < covers_.size(); ++i) {
    Cover& cover = covers_[i];
    if (i >= rects.size()) {
      if (gtk_widget_get_visible(cover.widget)) gtk_widget_set_visible(cover.widget, FALSE);
      continue;
    }
    cover.points = rects[i];
    // Whole toolkit pixels over every pixel of the part.
    const ui::Rect r = fit.toWindow(rects[i]);
    const int left = static_cast<int>(std::floor(r.x())), top = static_cast<int>(std::floor(r.y()));
    const GdkRectangle placed{left, top, std::max(1, static_cast<int>(std::ceil(r.x() + r.width())) - left),
                              std::max(1, static_cast<int>(std::ceil(r.y() + r.height())) - top)};
    if (placed.x != cover.placed.x || placed.y != cover.placed.y || placed.width != cover.placed.width ||
        placed.height != cover.placed.height) {
      cover.placed = placed;
      moved = true;
    }
    // Above every page, those made after it too.
    GtkWidget* next = gtk_widget_get_next_sibling(cover.widget);
    if (next &&
        std::none_of(covers_.begin(), covers_.end(), [next](const Cover& c) { return c.widget == next; }))
      gtk_widget_insert_before(cover.widget, GTK_WIDGET(overlay_), nullptr);
    gtk_widget_set_visible(cover.widget, TRUE);
    gtk_widget_queue_draw(cover.widget);
  }
  if (moved && overlay_) gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
}

std::optional<GdkRectangle> PageCovers::placeOf(GtkWidget* widget) const {
  for (const auto& cover : covers_) {
    if (cover.widget == widget) return cover.placed;
  }
  return std::nullopt;
}

void PageCovers::onDraw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
  const auto* self = static_cast<const PageCovers*>(data);
  for (const auto& cover : self->covers_) {
    if (cover.widget == GTK_WIDGET(area)) return self->draw(cover, cr, width, height);
  }
}

// The screen's part painted as the window paints the screen: in device pixels at the scale, shown pixel
// for pixel.
void PageCovers::draw(const Cover& cover, cairo_t* cr, int width, int height) const {
  const int factor = fit_.factor();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * factor, height * factor);
  cairo_surface_set_device_offset(surface, -(cover.placed.x - fit_.origin().x) * factor,
                                  -(cover.placed.y - fit_.origin().y) * factor);
  render::paintScreenInto(surface, ui::Application::shared().windows(), fit_.deviceScale(), {cover.points});
  cairo_surface_set_device_offset(surface, 0, 0);
  cairo_surface_set_device_scale(surface, factor, factor);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(surface);
}

}  // namespace host
