#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "platform/host/ScreenFit.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Painter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace host {

// Puts the painted screen on the window's drawing area. It keeps one picture of the screen while the
// size stays, and after each turn of the main loop takes what the views marked as changed: at the next
// display refresh only that is painted again, into the kept picture, and shown by a small widget over
// the area (the toolkit draws a widget whole, and sends the display only what a widget drew), so a key
// or a blink costs its own few pixels. A change past a third of the screen, one that marked the whole
// screen, and a new size draw the area whole.
//
// what happened \ state      | nothing pending          | rectangles pending        | whole pending
// rectangles marked          | pending, refresh asked   | united, capped            | stays whole
// whole screen marked        | whole, refresh asked     | whole                     | whole
// display refresh            | -                        | painted, patch grown      | area drawn whole
// new size or density        | whole, patch gone        | whole, patch gone         | whole, patch gone
// toolkit drew area alone    | patch goes at refresh    | patch goes at refresh     | -
class FramePresenter {
 public:
  // Draws into `area`, lying in `overlay`, where `fit` (kept by the caller, updated before refit()) says.
  // With `check`, every partial repaint is compared with a whole one (for tests: a change a view did not
  // mark shows as a miss instead of a stale picture).
  FramePresenter(GtkOverlay* overlay, GtkWidget* area, const ScreenFit& fit, bool check = false);
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // After a turn of the main loop or the toolkit's input: the views are laid out and what they marked is
  // presented at the next display refresh. Returns whether they marked anything.
  bool takeDamage();
  // Something no view can say changed (the window's focus, a frame asked for): all of the screen.
  void invalidate();
  // The fit changed (a resize, another pixel density): the next frame is drawn whole.
  void refit();

  // The picture presented last (null before the first).
  cairo_surface_t* frame() const { return frame_.get(); }
  // The picture presented last holds everything taken so far: nothing is pending or being drawn.
  bool isCurrent() const {
    return frame_ && !pendingWhole_ && pending_.empty() && tick_ == 0 && !redrawAsked_;
  }
  int frames() const { return frames_; }
  // Partial repaints that did not give the whole picture, with `check` on; where the last one differed.
  int misses() const { return misses_; }
  std::optional<render::PixelRect> lastMiss() const { return lastMiss_; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data);
  static void onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data);
  static void onDrawPatch(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data);
  void askForRefresh();
  void redrawWhole();
  bool fitsFrame(const render::SurfacePtr& surface) const;
  void paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects = {});
  void present();
  void show(const render::PixelRect& changed);
  void checkAgainstWhole();
  void drawPatch(cairo_t* cr);
  void draw(cairo_t* cr, int areaWidth, int areaHeight);

  ui::View::DamageTracking tracking_;  // the views mark their changes while the window shows them
  GtkWidget* area_;
  const ScreenFit& fit_;
  const bool check_;
  render::SurfacePtr frame_;
  render::SurfacePtr whole_;  // the check's whole repaint
  int frames_ = 0;
  int misses_ = 0;
  std::optional<render::PixelRect> lastMiss_;
  // The next frame paints all of the screen again (nothing drawn since the last whole one).
  bool wholeDamaged_ = true;
  // What the views marked since the frame was last painted, in screen points.
  bool pendingWhole_ = false;
  std::vector<ui::Rect> pending_;

  guint tick_ = 0;             // the refresh at which the pending change is painted
  bool redrawAsked_ = false;   // the area is to be drawn whole
  bool framePainted_ = false;  // `frame_` already holds the area's next whole picture
  GtkWidget* patch_ = nullptr;
  std::optional<render::PixelRect>
      patched_;                 // in `frame_`'s pixels: all that changed since the area's picture
  bool areaDrewAlone_ = false;  // the area drew the latest frame whole while the patch stood over it
};

}  // namespace host
