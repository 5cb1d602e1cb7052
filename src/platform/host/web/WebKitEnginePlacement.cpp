// A live page's place in the window: moved, clipped, zoomed, shown or hidden with its view, what stands in
// front of it shown above it, and its picture kept for where it must not show.
#include "platform/host/web/WebKitEngineInternal.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>

#include "platform/host/web/PageVisibility.h"
#include "platform/ui/pictures/Image.h"

namespace host {

void WebKitEngine::place(const ScreenFit& fit) {
  GtkWidget* widget = GTK_WIDGET(view_);
  // A page no guard reported for shows neither itself nor its picture.
  const std::optional<ui::Rect> shown = pageGuarded() ? visibleRectOf(owner_) : std::nullopt;
  if (!shown) {
    covers_->show({}, fit);
    if (gtk_widget_get_visible(widget)) {
      takeSnapshot();
      gtk_widget_set_visible(widget, FALSE);
    }
    return;
  }
  // What stands over the page on the phone (its load's progress bar) stays in front of the live page.
  covers_->show(inFrontOf(owner_, *owner_.window(), *shown), fit);
  const ui::Rect r = fit.toWindow(*shown);
  const int x = static_cast<int>(std::lround(r.x()));
  const int y = static_cast<int>(std::lround(r.y()));
  placed_ = GdkRectangle{x, y, std::max(1, static_cast<int>(std::lround(r.x() + r.width())) - x),
                         std::max(1, static_cast<int>(std::lround(r.y() + r.height())) - y)};
  // The page lays out for the phone's width in points, as on the phone, and is drawn at the scale.
  if (webkit_web_view_get_zoom_level(view_) != fit.scale())
    webkit_web_view_set_zoom_level(view_, fit.scale());
  gtk_widget_set_visible(widget, TRUE);
  keepFocus();
  // The overlay takes the place from placeOf as it lays its pages out. This may run while it lays out
  // (the window's new size), when a request for another layout is dropped: so the page's place as laid
  // out is compared at every call, and a page left elsewhere is laid out again at the next frame.
  GtkWidget* parent = gtk_widget_get_parent(widget);
  graphene_rect_t bounds;
  if (parent && gtk_widget_compute_bounds(widget, parent, &bounds) &&
      (std::lround(bounds.origin.x) != placed_->x || std::lround(bounds.origin.y) != placed_->y ||
       std::lround(bounds.size.width) != placed_->width ||
       std::lround(bounds.size.height) != placed_->height)) {
    gtk_widget_queue_allocate(parent);
  }
}

std::optional<GdkRectangle> WebKitEngine::placeOf(GtkWidget* widget) {
  for (const auto* engine : engines().live) {
    if (GTK_WIDGET(engine->view_) == widget) return engine->placed_;
    if (auto cover = engine->covers_->placeOf(widget)) return cover;
  }
  return std::nullopt;
}

void WebKitEngine::takeSnapshot() {
  if (!pageGuarded()) return;
  auto* call = new EngineCall{std::weak_ptr<bool>(alive_), this};
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               cancellable_, onSnapshot, call);
}

void WebKitEngine::onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EngineCall> call(static_cast<EngineCall*>(data));
  GError* error = nullptr;
  GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  if (!texture) return;
  if (call->alive.lock()) {
    const int w = gdk_texture_get_width(texture);
    const int h = gdk_texture_get_height(texture);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(surface);
    // The texture's default memory layout is the one of Cairo's ARGB32 images on this machine.
    gdk_texture_download(texture, cairo_image_surface_get_data(surface),
                         static_cast<gsize>(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    const double width = std::max(1.0, call->engine->owner_.bounds().width());
    call->engine->owner_.setPageSnapshot(ui::Image::fromSurface(surface, w / width));
    cairo_surface_destroy(surface);
  }
  g_object_unref(texture);
}

}  // namespace host
