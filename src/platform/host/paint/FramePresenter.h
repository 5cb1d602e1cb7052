#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/paint/PatchStack.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Painter.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/View.h"

namespace host {

// Puts the painted screen on the window's drawing area. It keeps the picture of the screen while the
// size stays, and after each turn of the main loop takes what the views marked as changed: at the next
// display refresh only that is painted again, into the kept picture, and shown by patches over the
// area, so a key or a blink costs its own few pixels. Each frame's change is shown by patches of its own
// laid over the older ones (`PatchStack`): a frame draws only what changed in it, never all that changed
// since the area was drawn whole, which a GL renderer would shade again at every frame. The patches are
// pictures (textures) in one widget over the area, whose size and place never change: a moving patch
// does not lay the window out again (on X11 each layout of the window asks the display for its monitor
// and work area). A change past a third of the screen, or one that marked the whole screen, is painted
// whole into a second picture (the one the area shows is never painted over, which would make the
// toolkit copy it whole first): where the views marked it, and where that picture is older than the
// frame, so a page dragged spares what it does not move. It is then compared with the last: the area is
// drawn whole only where what differs passes the patches' bounds; else a patch shows what differs (a page
// dragged may move only a band), and nothing where nothing does. With cairo's renderer the patches are
// cairo's own pictures: a texture is converted pixel by pixel each time cairo draws it, which made a patch
// cost more than the whole area. A new size draws the area whole.
//
// clang-format off
// what happened \ state      | nothing pending          | rectangles pending        | whole pending
// rectangles marked          | pending, refresh asked   | added, capped             | stays whole
// whole screen marked        | whole, refresh asked     | whole                     | whole
// display refresh            | -                        | painted, patches drawn    | painted whole,
//                            |                          | (past the bounds: whole)  | compared
// new size or density        | whole, patches gone      | whole, patches gone       | whole, patches gone
// toolkit drew area alone    | patches go at refresh    | patches go at refresh     | -
// clang-format on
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
  // Whether the toolkit draws with cairo, whose patches are then cairo pictures rather than textures.
  void setDrawsWithCairo(bool cairo) { drawsWithCairo_ = cairo; }
  bool drawsWithCairo() const { return drawsWithCairo_; }
  // Called before each frame that draws patches over the area, and so only what changed.
  void setBeforePatches(std::function<void()> beforePatches) { beforePatches_ = std::move(beforePatches); }

  // The picture presented last (null before the first).
  cairo_surface_t* frame() const { return frame_.get(); }
  // The picture presented last holds everything taken so far: nothing is pending or being drawn.
  bool isCurrent() const {
    return frame_ && !pendingWhole_ && pending_.empty() && tick_ == 0 && !redrawAsked_;
  }
  int frames() const { return frames_; }
  // The pixels the patches drew for the last frame that drew only patches (0 when it drew the area whole).
  long pixelsLastDrawn() const { return pixelsLastDrawn_; }
  // Partial repaints that did not give the whole picture, with `check` on; where the last one differed.
  int misses() const { return misses_; }
  std::optional<render::PixelRect> lastMiss() const { return lastMiss_; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data);
  static void onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data);
  friend void snapshotPatches(FramePresenter& presenter, GtkSnapshot* snapshot);
  void askForRefresh();
  void redrawWhole();
  bool fitsFrame(const render::SurfacePtr& surface) const;
  void paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects = {});
  void paintWhole(const std::vector<ui::Rect>& marked = {});
  void spareLacks(const std::vector<ui::Rect>& rects);
  void present();
  void presentWhole(const std::vector<ui::Rect>& marked = {});
  bool show(const std::vector<render::PixelRect>& changed);
  void hidePatches();
  void checkAgainstWhole();
  void snapshot(GtkSnapshot* snapshot);
  void draw(cairo_t* cr, int areaWidth, int areaHeight);

  ui::View::DamageTracking tracking_;  // the views mark their changes while the window shows them
  GtkWidget* area_;
  const ScreenFit& fit_;
  const bool check_;
  GtkOverlay* overlay_;
  render::SurfacePtr frame_;
  render::SurfacePtr spare_;  // the next whole picture is painted here, while the area shows `frame_`
  // Where `spare_` may show an older screen than `frame_` (in screen points), or all of it.
  bool spareLacksAll_ = true;
  std::vector<ui::Rect> spareLacks_;
  render::SurfacePtr whole_;  // the check's whole repaint
  // The pixels of `frame_` and `spare_` as the area is given them; after them, so they go first.
  render::SurfacePtr frameLent_;
  render::SurfacePtr spareLent_;
  int frames_ = 0;
  int misses_ = 0;
  std::optional<render::PixelRect> lastMiss_;
  // The next frame paints all of the screen again (nothing drawn since the last whole one).
  bool wholeDamaged_ = true;
  // What the views marked since the frame was last painted, in screen points.
  bool pendingWhole_ = false;
  std::vector<ui::Rect> pending_;

  std::function<void()> beforePatches_;
  bool drawsWithCairo_ = false;
  guint tick_ = 0;             // the refresh at which the pending change is painted
  bool redrawAsked_ = false;   // the area is to be drawn whole
  bool framePainted_ = false;  // `frame_` already holds the area's next whole picture
  PatchStack patches_;
  // By the patch's number, its pixels (null while hidden): a texture, or with cairo a picture.
  std::vector<GdkTexture*> textures_;  // owned
  std::vector<render::SurfacePtr> pictures_;
  GtkWidget* layer_;           // over the area, showing the patches
  bool patchesDrawn_ = false;  // the layer is to show patches drawn since its last snapshot
  long pixelsLastDrawn_ = 0;
  gint64 refreshCounted_ = -1;  // the display refresh whose patches `frames_` counted
  bool areaDrewAlone_ = false;  // the area drew the latest frame whole while patches stood over it
};

}  // namespace host
