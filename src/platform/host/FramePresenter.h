#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "platform/host/ScreenFit.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Painter.h"
#include "platform/ui/Geometry.h"

namespace host {

// Puts the painted screen on the window's drawing area: one picture kept while the size stays, the bars
// beside it, and a small widget over the area that shows what changed since the area's last whole
// picture, so the toolkit sends the display only that.
class FramePresenter {
 public:
  // Draws into `area`, lying in `overlay`, where `fit` (kept by the caller, updated before refit()) says.
  FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit);
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Something may have changed anywhere on screen: looked at at the next display refresh.
  void changed();
  // Only `rects` (screen points) changed: painted into the frame now, and shown by the patch.
  void changedOnly(const std::vector<ui::Rect>& rects);
  // The fit changed (a resize, another pixel density): the next frame is drawn whole.
  void refit();

  // The picture presented last (null before the first).
  cairo_surface_t* frame() const { return frame_.get(); }
  int frames() const { return frames_; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data);
  static void onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data);
  static void onDrawPatch(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data);
  void redrawWhole();
  bool fitsFrame(const render::SurfacePtr& surface) const;
  void paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects = {});
  void paintAndCompare();
  void show(const render::PixelRect& differs);
  void drawPatch(cairo_t* cr);
  void draw(cairo_t* cr, int areaWidth, int areaHeight);

  GtkWidget* area_;
  const ScreenFit& fit_;
  render::SurfacePtr frame_;
  int frames_ = 0;
  // The next frame paints all of the screen again (nothing drawn since the last whole one).
  bool wholeDamaged_ = true;

  // The toolkit draws a widget whole, and sends the display only what differs from its last picture.
  // So a change is painted into a second frame at the display's next refresh and compared with the
  // frame shown; what differs is drawn by a small widget of its own over the area (`patch_`), which
  // keeps showing the area's last whole picture beneath. Only a change too large for that draws the
  // area again.
  render::SurfacePtr next_;
  guint tick_ = 0;             // the refresh at which a change is painted and compared
  bool framePainted_ = false;  // `frame_` already holds the area's next whole picture
  GtkWidget* patch_ = nullptr;
  std::optional<render::PixelRect>
      patched_;                 // in `frame_`'s pixels: all that differs from the area's picture
  bool areaDrewAlone_ = false;  // the area drew the latest frame whole while the patch stood over it
};

}  // namespace host
