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

// Where `a` and `b` overlap (no width or height when they do not).
render::PixelRect overlap(const render::PixelRect& a, const render::PixelRect& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

long pixelsOf(const std::optional<render::PixelRect>& r) {
  return r ? static_cast<long>(r->width) * r->height : 0;
}

}  // namespace

// A widget over one cell of the screen, showing all that changed in it since the area was drawn whole.
struct FramePresenter::Cell {
  FramePresenter* owner = nullptr;
  GtkWidget* widget = nullptr;
  std::optional<render::PixelRect> shown;  // in `frame_`'s pixels
};

FramePresenter::FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit, bool check)
    : area_(area), fit_(fit), check_(check), overlay_(overlay) {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), onDraw, this, nullptr);
}

FramePresenter::~FramePresenter() {
  if (tick_) gtk_widget_remove_tick_callback(area_, tick_);
  // The widgets may outlive this (the window goes after): they draw nothing of it any more.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  for (const auto& cell : cells_)
    if (cell) gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(cell->widget), nullptr, nullptr, nullptr);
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
  hideCells();
  gtk_widget_queue_draw(area_);
}

// The area's next picture holds what they show.
void FramePresenter::hideCells() {
  for (const auto& cell : cells_) {
    if (!cell || !cell->shown) continue;
    cell->shown.reset();
    gtk_widget_set_visible(cell->widget, FALSE);
  }
  pixelsPatched_ = 0;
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
  // second picture is made when that comes, so a window that only ever changes in cells holds one.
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
    hideCells();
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
  // Past a third of the screen the picture is painted whole: one change over most of the screen (a page
  // dragged) costs one pass over its pixels, not a clip's and a copy's besides.
  const double screenPixels = static_cast<double>(width) * height;
  if (static_cast<double>(pixelsPatched_ + pixelsOf(changed)) * 3 > screenPixels) return presentWhole();
  paintInto(frame_.get(), rects);
  if (check_) checkAgainstWhole();
  show(*changed);
}

// The screen painted whole, into the second picture, and compared with the last: the area is drawn whole
// only when what differs, with what the cells show already, passes a third of the screen. A change
// marked over the screen may show in few pixels (a drag that only moves a band), and the cells show
// those few, where a GL renderer would otherwise upload and shade the whole area again.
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
    const double screenPixels = static_cast<double>(cairo_image_surface_get_width(frame_.get())) *
                                cairo_image_surface_get_height(frame_.get());
    if (static_cast<double>(pixelsPatched_ + pixelsOf(differs)) * 3 <= screenPixels) return show(*differs);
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

// `changed` (pixels of `frame_`) now differs from what the area shows too: the cells it reaches draw
// again, each over all that changed in it since the area's picture.
void FramePresenter::show(const render::PixelRect& changed) {
  if (beforeCells_) beforeCells_();
  const int width = cairo_image_surface_get_width(frame_.get());
  const int height = cairo_image_surface_get_height(frame_.get());
  const int columns = (width + kCellSide - 1) / kCellSide;
  if (columns != columns_) {
    hideCells();
    columns_ = columns;
  }
  const std::size_t count = static_cast<std::size_t>(columns) * ((height + kCellSide - 1) / kCellSide);
  if (cells_.size() < count) cells_.resize(count);
  long grown = 0;
  std::vector<std::pair<Cell*, render::PixelRect>> reached;
  for (int row = changed.y / kCellSide; row * kCellSide < changed.y + changed.height; ++row) {
    for (int column = changed.x / kCellSide; column * kCellSide < changed.x + changed.width; ++column) {
      const render::PixelRect cellRect =
          render::clippedTo({column * kCellSide, row * kCellSide, kCellSide, kCellSide}, width, height);
      const render::PixelRect part = overlap(changed, cellRect);
      if (part.width <= 0 || part.height <= 0) continue;
      auto& cell = cells_[static_cast<std::size_t>(row) * columns + column];
      if (!cell) {
        cell = std::make_unique<Cell>();
        cell->owner = this;
        cell->widget = gtk_drawing_area_new();
        gtk_widget_set_halign(cell->widget, GTK_ALIGN_START);
        gtk_widget_set_valign(cell->widget, GTK_ALIGN_START);
        gtk_widget_set_can_target(cell->widget, FALSE);
        gtk_widget_set_visible(cell->widget, FALSE);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(cell->widget), onDrawCell, cell.get(), nullptr);
        // Right over the area, under what lies over the screen (a live page, the screen reader's
        // stand-ins), whenever it is made. Cells never overlap, so their own order does not matter.
        gtk_widget_insert_after(cell->widget, GTK_WIDGET(overlay_), area_);
      }
      const render::PixelRect all = cell->shown ? render::unite(*cell->shown, part) : part;
      grown += pixelsOf(all) - pixelsOf(cell->shown);
      reached.emplace_back(cell.get(), all);
    }
  }
  pixelsPatched_ += grown;
  pixelsLastDrawn_ = 0;
  for (auto& [cell, all] : reached) {
    cell->shown = all;
    pixelsLastDrawn_ += pixelsOf(all);
    place(*cell);
  }
}

// The cell's widget over every pixel it shows, in whole toolkit pixels, drawn again.
void FramePresenter::place(Cell& cell) {
  const render::PixelRect& all = *cell.shown;
  const int factor = fit_.factor();
  const int left = static_cast<int>(std::floor(fit_.origin().x + static_cast<double>(all.x) / factor));
  const int top = static_cast<int>(std::floor(fit_.origin().y + static_cast<double>(all.y) / factor));
  const int right =
      static_cast<int>(std::ceil(fit_.origin().x + static_cast<double>(all.x + all.width) / factor));
  const int bottom =
      static_cast<int>(std::ceil(fit_.origin().y + static_cast<double>(all.y + all.height) / factor));
  GtkWidget* widget = cell.widget;
  if (gtk_widget_get_margin_start(widget) != left) gtk_widget_set_margin_start(widget, left);
  if (gtk_widget_get_margin_top(widget) != top) gtk_widget_set_margin_top(widget, top);
  int width = 0, height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  if (width != right - left || height != bottom - top)
    gtk_widget_set_size_request(widget, right - left, bottom - top);
  gtk_widget_set_visible(widget, TRUE);
  gtk_widget_queue_draw(widget);
}

// The toolkit keeps what a widget drew and sends its sources to the display: drawn from the frame
// itself, the frame would be copied whole at its next change and sent whole at each refresh. A copy of
// the cell's pixels costs their own few; a cell's pixels never reach into another's.
void FramePresenter::drawCell(Cell& cell, cairo_t* cr) {
  if (!frame_ || !cell.shown) return;
  const render::PixelRect& r = *cell.shown;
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
      fit_.origin().x + static_cast<double>(r.x) / factor - gtk_widget_get_margin_start(cell.widget),
      fit_.origin().y + static_cast<double>(r.y) / factor - gtk_widget_get_margin_top(cell.widget));
  cairo_paint(cr);
  // One frame however many cells it drew.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(cell.widget);
  const gint64 refresh = clock ? gdk_frame_clock_get_frame_counter(clock) : -1;
  if (refresh >= 0 && refresh == refreshCounted_) return;
  refreshCounted_ = refresh;
  ++frames_;
}

// The window's new size (or pixel density) gives the screen its new scale and place; the toolkit draws
// the one frame that follows a resize itself.
void FramePresenter::refit() {
  wholeDamaged_ = true;
  // The frame is drawn again at the new size, under cells that would stand where they stood before.
  hideCells();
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
    // The toolkit drew the area on its own (a change of style, say) under cells that show an older
    // frame: they go at the next refresh, not while the toolkit draws.
    if (pixelsPatched_ > 0 && !wholeDamaged_) {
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

void FramePresenter::onDrawCell(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* cell = static_cast<Cell*>(data);
  cell->owner->drawCell(*cell, cr);
}

}  // namespace host
