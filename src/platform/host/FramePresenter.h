#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/ScreenFit.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Painter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace host {

// Puts the painted screen on the window's drawing area. It keeps the picture of the screen while the
// size stays, and after each turn of the main loop takes what the views marked as changed: at the next
// display refresh only that is painted again, into the kept picture, and shown by small widgets over the
// area (the toolkit draws a widget whole, and sends the display only what a widget drew), so a key or a
// blink costs its own few pixels. The screen is cut into cells, each with a widget of its own showing
// what changed in it since the area was drawn whole: a frame draws again only the cells its own change
// reaches, never all that changed since, which a GL renderer would shade again at every frame. A
// change past a third of the screen, or one that marked the whole screen, is painted whole into a second
// picture (the one the area shows is never painted over, which would make the toolkit copy it whole
// first) and compared with the last: the area is drawn whole from it only where what differs, with what
// the cells show already, passes a third of the screen; else the cells of what differs are drawn, and
// nothing where nothing does. A new size draws the area whole.
//
// what happened \ state      | nothing pending          | rectangles pending        | whole pending
// rectangles marked          | pending, refresh asked   | united, capped            | stays whole
// whole screen marked        | whole, refresh asked     | whole                     | whole
// display refresh            | -                        | painted, its cells drawn  | painted whole, compared
//                            |                          | (past a third: as whole)  |
// new size or density        | whole, cells gone        | whole, cells gone         | whole, cells gone
// toolkit drew area alone    | cells go at refresh      | cells go at refresh       | -
class FramePresenter {
 public:
  // A cell's side in device pixels: a line of text across the screen reaches a few, a caret one.
  static constexpr int kCellSide = 128;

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
  // Called before each frame that draws cells over the area, and so only what changed.
  void setBeforeCells(std::function<void()> beforeCells) { beforeCells_ = std::move(beforeCells); }

  // The picture presented last (null before the first).
  cairo_surface_t* frame() const { return frame_.get(); }
  // The picture presented last holds everything taken so far: nothing is pending or being drawn.
  bool isCurrent() const {
    return frame_ && !pendingWhole_ && pending_.empty() && tick_ == 0 && !redrawAsked_;
  }
  int frames() const { return frames_; }
  // The pixels the cells drew for the last frame that drew only cells (0 when it drew the area whole).
  long pixelsLastDrawn() const { return pixelsLastDrawn_; }
  // Partial repaints that did not give the whole picture, with `check` on; where the last one differed.
  int misses() const { return misses_; }
  std::optional<render::PixelRect> lastMiss() const { return lastMiss_; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data);
  static void onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data);
  struct Cell;
  static void onDrawCell(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data);
  void askForRefresh();
  void redrawWhole();
  bool fitsFrame(const render::SurfacePtr& surface) const;
  void paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects = {});
  void paintWhole();
  void present();
  void presentWhole();
  void show(const render::PixelRect& changed);
  void hideCells();
  void place(Cell& cell);
  void checkAgainstWhole();
  void drawCell(Cell& cell, cairo_t* cr);
  void draw(cairo_t* cr, int areaWidth, int areaHeight);

  ui::View::DamageTracking tracking_;  // the views mark their changes while the window shows them
  GtkWidget* area_;
  const ScreenFit& fit_;
  const bool check_;
  GtkOverlay* overlay_;
  render::SurfacePtr frame_;
  render::SurfacePtr spare_;  // the next whole picture is painted here, while the area shows `frame_`
  render::SurfacePtr whole_;  // the check's whole repaint
  int frames_ = 0;
  int misses_ = 0;
  std::optional<render::PixelRect> lastMiss_;
  // The next frame paints all of the screen again (nothing drawn since the last whole one).
  bool wholeDamaged_ = true;
  // What the views marked since the frame was last painted, in screen points.
  bool pendingWhole_ = false;
  std::vector<ui::Rect> pending_;

  std::function<void()> beforeCells_;
  guint tick_ = 0;             // the refresh at which the pending change is painted
  bool redrawAsked_ = false;   // the area is to be drawn whole
  bool framePainted_ = false;  // `frame_` already holds the area's next whole picture
  // One a cell, made when something first changes in it; their pixels added up.
  std::vector<std::unique_ptr<Cell>> cells_;
  int columns_ = 0;
  long pixelsPatched_ = 0;
  long pixelsLastDrawn_ = 0;
  gint64 refreshCounted_ = -1;  // the display refresh whose cells `frames_` counted
  bool areaDrewAlone_ = false;  // the area drew the latest frame whole while cells stood over it
};

}  // namespace host
