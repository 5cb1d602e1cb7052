#pragma once

// Inside the web engine's module only: the toolkit's types are in this header.
#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "platform/host/paint/ScreenFit.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace host {

// What the platform draws in front of a live page shown (a load's progress bar along the page's top, a
// small notice over it), as rectangles of the screen in points, each within `onScreen`, the page's
// place. Windows in front of the page's own, the views in front of its branch at every level and the
// keyboard's focus ring count.
std::vector<ui::Rect> inFrontOf(const ui::View& page, const ui::Window& window, const ui::Rect& onScreen);

// The drawn screen shown again above a live page where something is drawn in front of it: the page is a
// widget of its own laid over the drawn screen, which would hide what stands over the page on the phone.
class PageCovers {
 public:
  explicit PageCovers(GtkOverlay* overlay) : overlay_(overlay) {}
  ~PageCovers();
  PageCovers(const PageCovers&) = delete;
  PageCovers& operator=(const PageCovers&) = delete;

  // Shows the drawn screen at `rects` (screen points) above every page, drawn again now; none hides them.
  void show(const std::vector<ui::Rect>& rects, const ScreenFit& fit);
  // Where the overlay lays `widget` out when it is one of these covers.
  std::optional<GdkRectangle> placeOf(GtkWidget* widget) const;

 private:
  struct Cover {
    GtkWidget* widget = nullptr;
    ui::Rect points;
    GdkRectangle placed{0, 0, 0, 0};  // in the window's toolkit pixels
  };
  static void onDraw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data);
  void draw(const Cover& cover, cairo_t* cr, int width, int height) const;

  GtkOverlay* overlay_;
  ScreenFit fit_;
  std::vector<Cover> covers_;
};

}  // namespace host
