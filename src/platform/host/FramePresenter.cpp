#include "platform/host/FramePresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Screenshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// Past this many rectangles the pending ones become the one that holds them all.
constexpr std::size_t kMostPending = 32;

}  // namespace

FramePresenter::FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit, bool check)
    : area_(area), fit_(fit), check_(check) {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), onDraw, this, nullptr);
  patch_ = gtk_drawing_area_new();
  gtk_widget_set_halign(patch_, GTK_ALIGN_START);
  gtk_widget_set_valign(patch_, GTK_ALIGN_START);
  gtk_widget_set_can_target(patch_, FALSE);
  gtk_widget_set_visible(patch_, FALSE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch_), onDrawPatch, this, nullptr);
  gtk_overlay_add_overlay(overlay, patch_);
}

FramePresenter::~FramePresenter() {
  if (tick_) gtk_widget_remove_tick_callback(area_, tick_);
  // The widgets may outlive this (the window goes after): they draw nothing of it any more.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch_), nullptr, nullptr, nullptr);
}

bool FramePresenter::takeDamage() {
  // Layout moves views, and they mark where: before the marks are taken, as the phone lays out before
  // it draws.
  for (const auto& window : ui::Application::shared().windows())
    if (window && !window->isHidden()) window->layoutIfNeeded();
  ui::KeyboardFocus::shared().markRingDamage();
  ui::View::DisplayDamage damage = ui::View::takeDisplayDamage();
  if (damage.isEmpty()) return false;
  if (damage.whole) {
    pendingWhole_ = true;
    pending_.clear();
  } else if (!pendingWhole_) {
    pending_.insert(pending_.end(), damage.rects.begin(), damage.rects.end());
    if (pending_.size() > kMostPending) {
      ui::Rect all = ui::Rect::null();
      for (const ui::Rect& r : pending_) all = all.unionWith(r);
      pending_.assign(1, all);
    }
  }
  askForRefresh();
  return true;
}

void FramePresenter::invalidate() {
  pendingWhole_ = true;
  pending_.clear();
  askForRefresh();
}

void FramePresenter::askForRefresh() {
  if (wholeDamaged_ || !frame_) return redrawWhole();
  if (tick_ == 0) tick_ = gtk_widget_add_tick_callback(area_, onTick, this, nullptr);
}

void FramePresenter::redrawWhole() {
  redrawAsked_ = true;
  patched_.reset();
  gtk_widget_set_visible(patch_, FALSE);
  gtk_widget_queue_draw(area_);
}

gboolean FramePresenter::onTick(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto* self = static_cast<FramePresenter*>(data);
  self->tick_ = 0;
  self->present();
  return G_SOURCE_REMOVE;
}

bool FramePresenter::fitsFrame(const render::SurfacePtr& surface) const {
  const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
  return surface && cairo_image_surface_get_width(surface.get()) == size.width &&
         cairo_image_surface_get_height(surface.get()) == size.height;
}

// The screen in device pixels into `surface` (all of it, or only `rects` in screen points), then placed
// for the toolkit's pixels.
void FramePresenter::paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects) {
  cairo_surface_set_device_scale(surface, 1, 1);
  render::paintScreenInto(surface, ui::Application::shared().windows(), fit_.deviceScale(), rects);
  cairo_surface_set_device_scale(surface, fit_.factor(), fit_.factor());
}

void FramePresenter::present() {
  if (wholeDamaged_ || !fitsFrame(frame_) || pendingWhole_) {
    pendingWhole_ = false;
    pending_.clear();
    return redrawWhole();
  }
  if (areaDrewAlone_) {
    areaDrewAlone_ = false;
    patched_.reset();
    gtk_widget_set_visible(patch_, FALSE);
  }
  const std::vector<ui::Rect> rects = std::exchange(pending_, {});
  const int width = cairo_image_surface_get_width(frame_.get());
  const int height = cairo_image_surface_get_height(frame_.get());
  std::optional<render::PixelRect> changed;
  for (const ui::Rect& r : rects) {
    const render::PixelRect pixels =
        render::clippedTo(render::coveringPixels(r, fit_.deviceScale()), width, height);
    if (pixels.width <= 0 || pixels.height <= 0) continue;
    changed = changed ? render::unite(*changed, pixels) : pixels;
  }
  if (!changed) {
    // Nothing of it lies on the screen: the screen shows this already.
    ++frames_;
    return;
  }
  paintInto(frame_.get(), rects);
  if (check_) checkAgainstWhole();
  show(*changed);
}

// A partial repaint must give the picture a whole one would: where it does not, a change went unmarked.
void FramePresenter::checkAgainstWhole() {
  if (!fitsFrame(whole_)) {
    const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
    whole_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
  }
  paintInto(whole_.get());
  if (const auto differs = render::changedPixels(frame_.get(), whole_.get())) {
    ++misses_;
    lastMiss_ = differs;
  }
}

// `changed` (pixels of `frame_`) now differs from what the area shows too.
void FramePresenter::show(const render::PixelRect& changed) {
  const render::PixelRect all = patched_ ? render::unite(*patched_, changed) : changed;
  // Past a third of the screen the area is drawn whole again, from the frame already painted.
  const double screenPixels = static_cast<double>(cairo_image_surface_get_width(frame_.get())) *
                              cairo_image_surface_get_height(frame_.get());
  if (static_cast<double>(all.width) * all.height * 3 > screenPixels) {
    framePainted_ = true;
    return redrawWhole();
  }
  patched_ = all;
  // In whole toolkit pixels, over every pixel that changed.
  const int factor = fit_.factor();
  const int left = static_cast<int>(std::floor(fit_.origin().x + static_cast<double>(all.x) / factor));
  const int top = static_cast<int>(std::floor(fit_.origin().y + static_cast<double>(all.y) / factor));
  const int right =
      static_cast<int>(std::ceil(fit_.origin().x + static_cast<double>(all.x + all.width) / factor));
  const int bottom =
      static_cast<int>(std::ceil(fit_.origin().y + static_cast<double>(all.y + all.height) / factor));
  if (gtk_widget_get_margin_start(patch_) != left) gtk_widget_set_margin_start(patch_, left);
  if (gtk_widget_get_margin_top(patch_) != top) gtk_widget_set_margin_top(patch_, top);
  int width = 0, height = 0;
  gtk_widget_get_size_request(patch_, &width, &height);
  if (width != right - left || height != bottom - top)
    gtk_widget_set_size_request(patch_, right - left, bottom - top);
  gtk_widget_set_visible(patch_, TRUE);
  gtk_widget_queue_draw(patch_);
}

// The toolkit keeps what a widget drew and sends its sources to the display: drawn from the frame
// itself, the frame would be copied whole at its next change and sent whole at each refresh. A copy of
// the changed pixels costs their own few.
void FramePresenter::drawPatch(cairo_t* cr) {
  if (!frame_ || !patched_) return;
  const render::PixelRect& r = *patched_;
  render::SurfacePtr piece(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height));
  cairo_surface_flush(frame_.get());
  const int from = cairo_image_surface_get_stride(frame_.get());
  const int to = cairo_image_surface_get_stride(piece.get());
  const unsigned char* source = cairo_image_surface_get_data(frame_.get()) + r.y * from + r.x * 4;
  unsigned char* target = cairo_image_surface_get_data(piece.get());
  for (int row = 0; row < r.height; ++row) std::memcpy(target + row * to, source + row * from, r.width * 4);
  cairo_surface_mark_dirty(piece.get());
  const int factor = fit_.factor();
  cairo_surface_set_device_scale(piece.get(), factor, factor);
  cairo_set_source_surface(
      cr, piece.get(),
      fit_.origin().x + static_cast<double>(r.x) / factor - gtk_widget_get_margin_start(patch_),
      fit_.origin().y + static_cast<double>(r.y) / factor - gtk_widget_get_margin_top(patch_));
  cairo_paint(cr);
  ++frames_;
}

// The window's new size (or pixel density) gives the screen its new scale and place; the toolkit draws
// the one frame that follows a resize itself.
void FramePresenter::refit() {
  wholeDamaged_ = true;
  // The frame is drawn again at the new size, under a patch that would stand where it stood before.
  patched_.reset();
  if (gtk_widget_get_visible(patch_)) gtk_widget_set_visible(patch_, FALSE);
}

void FramePresenter::draw(cairo_t* cr, int areaWidth, int areaHeight) {
  redrawAsked_ = false;
  const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
  // One picture for every frame while the size stays: a fresh one each time costs its pages again.
  if (!fitsFrame(frame_)) {
    frame_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    wholeDamaged_ = true;
  }
  // Painted in device pixels at the scale itself, so text and shapes stay sharp at any scale, then
  // shown pixel for pixel in the toolkit's (the monitor's factor apart) on a whole device pixel.
  if (wholeDamaged_ || !framePainted_) {
    paintInto(frame_.get());
    // Whatever was pending is in this picture now.
    pendingWhole_ = false;
    pending_.clear();
    // The toolkit drew the area on its own (a change of style, say) under a patch that shows an older
    // frame: the patch goes at the next refresh, not while the toolkit draws.
    if (patched_ && !wholeDamaged_) {
      areaDrewAlone_ = true;
      if (tick_ == 0) tick_ = gtk_widget_add_tick_callback(area_, onTick, this, nullptr);
    }
  }
  wholeDamaged_ = false;
  framePainted_ = false;
  const double x = fit_.origin().x, y = fit_.origin().y;
  const double width = static_cast<double>(size.width) / fit_.factor();
  const double height = static_cast<double>(size.height) / fit_.factor();
  // The bars only: black under the whole picture would cost a second pass over every pixel.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, areaWidth, areaHeight);
  cairo_rectangle(cr, x, y, width, height);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_set_source_surface(cr, frame_.get(), x, y);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  ++frames_;
}

void FramePresenter::onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  static_cast<FramePresenter*>(data)->draw(cr, width, height);
}

void FramePresenter::onDrawPatch(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  static_cast<FramePresenter*>(data)->drawPatch(cr);
}

}  // namespace host
