#include "platform/host/paint/FramePresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/View.h"

// The widget that shows the patches: as large as the overlay, it draws each patch's picture where it
// lies, so a new patch changes only what it draws.
struct QinglanPatchLayer {
  GtkWidget parent;
  host::FramePresenter* owner;
};
struct QinglanPatchLayerClass {
  GtkWidgetClass parent;
};
G_DEFINE_TYPE(QinglanPatchLayer, qinglan_patch_layer, GTK_TYPE_WIDGET)

namespace host {

void snapshotPatches(FramePresenter& presenter, GtkSnapshot* snapshot) {
  presenter.snapshot(snapshot);
}

}  // namespace host

static void qinglan_patch_layer_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* layer = reinterpret_cast<QinglanPatchLayer*>(widget);
  if (layer->owner) host::snapshotPatches(*layer->owner, snapshot);
}

static void qinglan_patch_layer_class_init(QinglanPatchLayerClass* klass) {
  GTK_WIDGET_CLASS(klass)->snapshot = qinglan_patch_layer_snapshot;
}

static void qinglan_patch_layer_init(QinglanPatchLayer* layer) {
  layer->owner = nullptr;
}

namespace host {

namespace {

// Past this many rectangles a list of them becomes the one that holds them all.
constexpr std::size_t kMostPending = 32;

void addCapped(std::vector<ui::Rect>& to, const std::vector<ui::Rect>& rects) {
  to.insert(to.end(), rects.begin(), rects.end());
  if (to.size() <= kMostPending) return;
  ui::Rect all = ui::Rect::null();
  for (const ui::Rect& r : to) all = all.unionWith(r);
  to.assign(1, all);
}

// A second picture over the pixels of `picture`, kept as long as it. The toolkit keeps what the area
// drew, and with it a copy-on-write snapshot of the picture it was drawn from: painting that picture
// afterwards (the next change into it, or the next whole screen into the second picture) first copied it
// whole, a tenth of a dragged page's frame; and a picture lent for one draw and dropped is copied when
// dropped. Lent this one, never painted through, nothing is copied: the area is drawn again only once
// what it shows is painted, on the same thread. It goes before its picture, so a recording that still
// holds it copies pixels that are still there.
cairo_surface_t* lentPixels(cairo_surface_t* picture) {
  cairo_surface_flush(picture);
  return cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(picture), cairo_image_surface_get_format(picture),
      cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture),
      cairo_image_surface_get_stride(picture));
}

long pixelsOf(const render::PixelRect& r) {
  return static_cast<long>(r.width) * r.height;
}

}  // namespace

FramePresenter::FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit, bool check)
    : area_(area), fit_(fit), check_(check), overlay_(overlay) {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), onDraw, this, nullptr);
  layer_ = GTK_WIDGET(g_object_new(qinglan_patch_layer_get_type(), nullptr));
  reinterpret_cast<QinglanPatchLayer*>(layer_)->owner = this;
  gtk_widget_set_can_target(layer_, FALSE);
  // Right over the area, under what lies over the screen (a live page, the screen reader's stand-ins).
  gtk_widget_insert_after(layer_, GTK_WIDGET(overlay_), area_);
}

FramePresenter::~FramePresenter() {
  if (tick_) gtk_widget_remove_tick_callback(area_, tick_);
  // The widgets may outlive this (the window goes after): they draw nothing of it any more.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  reinterpret_cast<QinglanPatchLayer*>(layer_)->owner = nullptr;
  for (GdkTexture* texture : textures_)
    if (texture) g_object_unref(texture);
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
    addCapped(pending_, damage.rects);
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
  if (patches_.shown().empty()) return;
  for (GdkTexture*& texture : textures_) g_clear_object(&texture);
  for (render::SurfacePtr& picture : pictures_) picture.reset();
  patches_.clear();
  gtk_widget_queue_draw(layer_);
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

// The screen into the picture the area does not show, which then becomes the frame (a GL renderer
// compares the two; a checked window's toolkit holds the one shown, which painted over would be copied
// whole first). Where the views said what changed
// (`marked`), the second picture is painted only there and where it is older than the frame: a page
// dragged spares the part of the screen it does not move.
void FramePresenter::paintWhole(const std::vector<ui::Rect>& marked) {
  if (!fitsFrame(spare_)) {
    const render::PixelSize size = render::screenPixelSize(fit_.deviceScale());
    spareLent_.reset();
    spare_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    spareLacksAll_ = true;
  }
  if (marked.empty() || spareLacksAll_) {
    paintInto(spare_.get());
  } else {
    std::vector<ui::Rect> rects = marked;
    rects.insert(rects.end(), spareLacks_.begin(), spareLacks_.end());
    paintInto(spare_.get(), rects);
  }
  std::swap(frame_, spare_);
  std::swap(frameLent_, spareLent_);
  // The frame now second was whole before this change.
  spareLacksAll_ = marked.empty();
  spareLacks_ = marked;
  // A picture of another size (or none, at the first frame) is not kept for the next whole frame: the
  // second picture is made when that comes, so a window that only ever changes in patches holds one.
  if (!fitsFrame(spare_)) {
    spareLent_.reset();
    spare_.reset();
  }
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
    // The window's focus, say, or a picture asked for: what changed shows only in the pixels, and most
    // often nothing did, so it is compared with any renderer.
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
  if (patches_.wouldPassBound(pixels)) return presentWhole(rects);
  paintInto(frame_.get(), rects);
  spareLacks(rects);
  if (check_) checkAgainstWhole();
  if (!show(changed)) {
    framePainted_ = true;
    redrawWhole();
  }
}

// The screen painted whole, into the second picture, and compared with the last: the area is drawn whole
// only when what differs passes the patches' bounds. A change marked over the screen may show in few pixels
// (a drag that only moves a band), and a patch shows those few, where the renderer would otherwise draw and
// upload the whole area again.
void FramePresenter::presentWhole(const std::vector<ui::Rect>& marked) {
  paintWhole(marked);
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

// The second picture lacks `rects` too, painted into the frame alone.
void FramePresenter::spareLacks(const std::vector<ui::Rect>& rects) {
  if (!spareLacksAll_) addCapped(spareLacks_, rects);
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
  cairo_surface_flush(frame_.get());
  const int stride = cairo_image_surface_get_stride(frame_.get());
  const unsigned char* pixels = cairo_image_surface_get_data(frame_.get());
  pixelsLastDrawn_ = 0;
  for (const PatchStack::Patch& p : plan.drawn) {
    // A copy of the patch's own pixels: the frame is painted again while the toolkit still shows it.
    const render::PixelRect& r = p.rect;
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * 4;
    const auto at = static_cast<std::size_t>(p.id);
    if (textures_.size() <= at) textures_.resize(at + 1, nullptr);
    if (pictures_.size() <= at) pictures_.resize(at + 1);
    g_clear_object(&textures_[at]);
    pictures_[at].reset();
    auto copyRows = [&](unsigned char* into, std::size_t intoStride) {
      for (int row = 0; row < r.height; ++row)
        std::memcpy(into + static_cast<std::size_t>(row) * intoStride,
                    pixels + static_cast<std::ptrdiff_t>(r.y + row) * stride + r.x * 4, rowBytes);
    };
    if (drawsWithCairo_) {
      // The screen is opaque: without alpha, cairo copies the patch instead of blending it.
      render::SurfacePtr picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height));
      cairo_surface_flush(picture.get());
      copyRows(cairo_image_surface_get_data(picture.get()),
               static_cast<std::size_t>(cairo_image_surface_get_stride(picture.get())));
      cairo_surface_mark_dirty(picture.get());
      cairo_surface_set_device_scale(picture.get(), fit_.factor(), fit_.factor());
      pictures_[at] = std::move(picture);
    } else {
      auto* copy = static_cast<unsigned char*>(g_malloc(rowBytes * static_cast<std::size_t>(r.height)));
      copyRows(copy, rowBytes);
      GBytes* bytes = g_bytes_new_take(copy, rowBytes * static_cast<std::size_t>(r.height));
      // Cairo's pixels as they lie in memory.
      textures_[at] = gdk_memory_texture_new(r.width, r.height, GDK_MEMORY_DEFAULT, bytes, rowBytes);
      g_bytes_unref(bytes);
    }
    pixelsLastDrawn_ += pixelsOf(r);
  }
  for (const int id : plan.hidden) {
    g_clear_object(&textures_[static_cast<std::size_t>(id)]);
    pictures_[static_cast<std::size_t>(id)].reset();
  }
  patchesDrawn_ = true;
  gtk_widget_queue_draw(layer_);
  return true;
}

// Each patch where it lies on the screen, from the lowest up.
void FramePresenter::snapshot(GtkSnapshot* snapshot) {
  const double factor = fit_.factor();
  for (const PatchStack::Patch& p : patches_.shown()) {
    const auto at = static_cast<std::size_t>(p.id);
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(fit_.origin().x + p.rect.x / factor),
                                                      static_cast<float>(fit_.origin().y + p.rect.y / factor),
                                                      static_cast<float>(p.rect.width / factor),
                                                      static_cast<float>(p.rect.height / factor));
    if (at < pictures_.size() && pictures_[at]) {
      cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
      cairo_set_source_surface(cr, pictures_[at].get(), bounds.origin.x, bounds.origin.y);
      cairo_paint(cr);
      cairo_destroy(cr);
    } else if (at < textures_.size() && textures_[at]) {
      gtk_snapshot_append_texture(snapshot, textures_[at], &bounds);
    }
  }
  if (!std::exchange(patchesDrawn_, false)) return;
  // One frame however many patches it drew.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(layer_);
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
  // Checked, the toolkit keeps its own copy, so a picture shown later tells whether patches were drawn.
  if (!check_ && !frameLent_) frameLent_.reset(lentPixels(frame_.get()));
  cairo_surface_t* shown = check_ ? frame_.get() : frameLent_.get();
  double scaleX = 0, scaleY = 0;
  cairo_surface_get_device_scale(shown, &scaleX, &scaleY);
  // Only when it changed: setting it counts as painting the picture.
  if (scaleX != fit_.factor() || scaleY != fit_.factor())
    cairo_surface_set_device_scale(shown, fit_.factor(), fit_.factor());
  cairo_set_source_surface(cr, shown, x, y);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  ++frames_;
}

void FramePresenter::onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  static_cast<FramePresenter*>(data)->draw(cr, width, height);
}

}  // namespace host
