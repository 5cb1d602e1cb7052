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

long pixelsOf(const render::PixelRect& r) {
  return static_cast<long>(r.width) * r.height;
}

}  // namespace

// A widget over the area showing one patch: `frame_`'s pixels in `rect` when it was drawn.
struct FramePresenter::PatchWidget {
  FramePresenter* owner = nullptr;
  GtkWidget* widget = nullptr;
  std::optional<render::PixelRect> rect;  // none while hidden
};

FramePresenter::FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit, bool check)
    : area_(area), fit_(fit), check_(check), overlay_(overlay), top_(area) {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), onDraw, this, nullptr);
}

FramePresenter::~FramePresenter() {
  if (tick_) gtk_widget_remove_tick_callback(area_, tick_);
  // The widgets may outlive this (the window goes after): they draw nothing of it any more.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  for (const auto& patch : widgets_)
    if (patch) gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch->widget), nullptr, nullptr, nullptr);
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
  pixelsLastDrawn_ = 0;
  hidePatches();
  gtk_widget_queue_draw(area_);
}

// The area's next picture holds what they show.
void FramePresenter::hidePatches() {
  for (const PatchStack::Patch& p : patches_.shown()) {
    PatchWidget& patch = *widgets_[static_cast<std::size_t>(p.id)];
    patch.rect.reset();
    gtk_widget_set_visible(patch.widget, FALSE);
  }
  patches_.clear();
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

// All of the screen into the picture the area does not show, which then becomes the frame. The one it
// shows the toolkit still holds: painted over, it would be copied whole first.
void FramePresenter::paintWhole() {
  if (!fitsFrame(spare_)) {
    const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
    spare_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
  }
  paintInto(spare_.get());
  std::swap(frame_, spare_);
  // A picture of another size (or none, at the first frame) is not kept for the next whole frame: the
  // second picture is made when that comes, so a window that only ever changes in patches holds one.
  if (!fitsFrame(spare_)) spare_.reset();
}

void FramePresenter::present() {
  if (wholeDamaged_ || !fitsFrame(frame_)) {
    pendingWhole_ = false;
    pending_.clear();
    return redrawWhole();
  }
  if (areaDrewAlone_) {
    areaDrewAlone_ = false;
    hidePatches();
  }
  if (pendingWhole_) {
    // The window's focus, say, or a picture asked for: what changed shows only in the pixels.
    pendingWhole_ = false;
    pending_.clear();
    return presentWhole();
  }
  const std::vector<ui::Rect> rects = std::exchange(pending_, {});
  const int width = cairo_image_surface_get_width(frame_.get());
  const int height = cairo_image_surface_get_height(frame_.get());
  std::vector<render::PixelRect> changed;
  long pixels = 0;
  for (const ui::Rect& r : rects) {
    const render::PixelRect part =
        render::clippedTo(render::coveringPixels(r, fit_.deviceScale()), width, height);
    if (part.width <= 0 || part.height <= 0) continue;
    changed.push_back(part);
    pixels += pixelsOf(part);
  }
  if (changed.empty()) {
    // Nothing of it lies on the screen: the screen shows this already.
    ++frames_;
    return;
  }
  // Past a third of the screen the picture is painted whole: one change over most of the screen (a page
  // dragged) costs one pass over its pixels, not a clip's and a copy's besides.
  patches_.resize(width, height);
  if (patches_.wouldPassBound(pixels)) return presentWhole();
  paintInto(frame_.get(), rects);
  if (check_) checkAgainstWhole();
  if (!show(changed)) {
    framePainted_ = true;
    redrawWhole();
  }
}

// The screen painted whole, into the second picture, and compared with the last: the area is drawn whole
// only when what differs passes the patches' bounds. A change marked over the screen may show in few
// pixels (a drag that only moves a band), and a patch shows those few, where a GL renderer would
// otherwise upload and shade the whole area again.
void FramePresenter::presentWhole() {
  paintWhole();
  if (check_) checkAgainstWhole();
  if (fitsFrame(spare_)) {
    const std::optional<render::PixelRect> differs = render::changedPixels(spare_.get(), frame_.get());
    if (!differs) {
      // The screen shows this already.
      ++frames_;
      return;
    }
    patches_.resize(cairo_image_surface_get_width(frame_.get()),
                    cairo_image_surface_get_height(frame_.get()));
    if (show({*differs})) return;
  }
  framePainted_ = true;
  redrawWhole();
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

// `changed` (pixels of `frame_`) now differs from what the area shows too: patches over all the others
// show it. False when that would pass the patches' bounds (the area is to be drawn whole).
bool FramePresenter::show(const std::vector<render::PixelRect>& changed) {
  const PatchStack::Plan plan = patches_.add(changed);
  if (plan.whole) return false;
  if (beforePatches_) beforePatches_();
  pixelsLastDrawn_ = 0;
  for (const PatchStack::Patch& p : plan.drawn) {
    place(patchWidget(p.id), p.rect);
    pixelsLastDrawn_ += pixelsOf(p.rect);
  }
  for (const int id : plan.hidden) {
    PatchWidget& patch = patchWidget(id);
    patch.rect.reset();
    gtk_widget_set_visible(patch.widget, FALSE);
  }
  return true;
}

FramePresenter::PatchWidget& FramePresenter::patchWidget(int id) {
  const auto at = static_cast<std::size_t>(id);
  if (widgets_.size() <= at) widgets_.resize(at + 1);
  auto& patch = widgets_[at];
  if (!patch) {
    patch = std::make_unique<PatchWidget>();
    patch->owner = this;
    patch->widget = gtk_drawing_area_new();
    gtk_widget_set_halign(patch->widget, GTK_ALIGN_START);
    gtk_widget_set_valign(patch->widget, GTK_ALIGN_START);
    gtk_widget_set_can_target(patch->widget, FALSE);
    gtk_widget_set_visible(patch->widget, FALSE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch->widget), onDrawPatch, patch.get(), nullptr);
    // Over the area and the patches, under what lies over the screen (a live page, the screen
    // reader's stand-ins), whenever it is made.
    gtk_widget_insert_after(patch->widget, GTK_WIDGET(overlay_), top_);
    top_ = patch->widget;
  }
  return *patch;
}

// The patch's widget over every pixel of `rect`, in whole toolkit pixels, over all the others, drawn again.
void FramePresenter::place(PatchWidget& patch, const render::PixelRect& rect) {
  patch.rect = rect;
  const int factor = fit_.factor();
  const int left = static_cast<int>(std::floor(fit_.origin().x + static_cast<double>(rect.x) / factor));
  const int top = static_cast<int>(std::floor(fit_.origin().y + static_cast<double>(rect.y) / factor));
  const int right =
      static_cast<int>(std::ceil(fit_.origin().x + static_cast<double>(rect.x + rect.width) / factor));
  const int bottom =
      static_cast<int>(std::ceil(fit_.origin().y + static_cast<double>(rect.y + rect.height) / factor));
  GtkWidget* widget = patch.widget;
  if (gtk_widget_get_margin_start(widget) != left) gtk_widget_set_margin_start(widget, left);
  if (gtk_widget_get_margin_top(widget) != top) gtk_widget_set_margin_top(widget, top);
  int width = 0, height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  if (width != right - left || height != bottom - top)
    gtk_widget_set_size_request(widget, right - left, bottom - top);
  // The newest picture of a pixel is on top.
  if (widget != top_) {
    gtk_widget_insert_after(widget, GTK_WIDGET(overlay_), top_);
    top_ = widget;
  }
  gtk_widget_set_visible(widget, TRUE);
  gtk_widget_queue_draw(widget);
}

// The toolkit keeps what a widget drew and sends its sources to the display: drawn from the frame
// itself, the frame would be copied whole at its next change and sent whole at each refresh. A copy of
// the patch's pixels costs their own few.
void FramePresenter::drawPatch(PatchWidget& patch, cairo_t* cr) {
  if (!frame_ || !patch.rect) return;
  const render::PixelRect& r = *patch.rect;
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
      fit_.origin().x + static_cast<double>(r.x) / factor - gtk_widget_get_margin_start(patch.widget),
      fit_.origin().y + static_cast<double>(r.y) / factor - gtk_widget_get_margin_top(patch.widget));
  cairo_paint(cr);
  // One frame however many patches it drew.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(patch.widget);
  const gint64 refresh = clock ? gdk_frame_clock_get_frame_counter(clock) : -1;
  if (refresh >= 0 && refresh == refreshCounted_) return;
  refreshCounted_ = refresh;
  ++frames_;
}

// The window's new size (or pixel density) gives the screen its new scale and place; the toolkit draws
// the one frame that follows a resize itself.
void FramePresenter::refit() {
  wholeDamaged_ = true;
  // The frame is drawn again at the new size, under patches that would stand where they stood before.
  hidePatches();
}

void FramePresenter::draw(cairo_t* cr, int areaWidth, int areaHeight) {
  redrawAsked_ = false;
  const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
  // Two pictures for every frame while the size stays: a fresh one each time costs its pages again.
  if (!fitsFrame(frame_)) wholeDamaged_ = true;
  // Painted in device pixels at the scale itself, so text and shapes stay sharp at any scale, then
  // shown pixel for pixel in the toolkit's (the monitor's factor apart) on a whole device pixel.
  if (wholeDamaged_ || !framePainted_) {
    paintWhole();
    // Whatever was pending is in this picture now.
    pendingWhole_ = false;
    pending_.clear();
    // The toolkit drew the area on its own (a change of style, say) under patches that show an older
    // frame: they go at the next refresh, not while the toolkit draws.
    if (!patches_.shown().empty() && !wholeDamaged_) {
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
  auto* patch = static_cast<PatchWidget*>(data);
  patch->owner->drawPatch(*patch, cr);
}

}  // namespace host
