#include "platform/host/paint/UploadMemory.h"

#include <cairo-xlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#ifdef GDK_WINDOWING_X11
// Last: X11's headers define words (None, Status) as macros.
#include <gdk/x11/gdkx.h>
#endif

namespace host {

UploadMemory::~UploadMemory() {
  if (held_) cairo_surface_destroy(held_);
  if (target_) cairo_surface_destroy(target_);
}

void UploadMemory::holdFor(GtkWidget* window) {
  if (!cairoUploads_) return;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface) return;
  const int factor = gdk_surface_get_scale_factor(surface);
  take(surface, gdk_surface_get_width(surface) * factor, gdk_surface_get_height(surface) * factor);
}

// `width` × `height`: the window's size in the display's pixels.
void UploadMemory::take(GdkSurface* surface, int width, int height) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_surface_get_display(surface);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  width = std::max(1, width);
  height = std::max(1, height);
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (held_ && std::bit_floor(bytes) == std::bit_floor(heldBytes_)) return;
  if (held_) cairo_surface_destroy(held_);
  Display* x = gdk_x11_display_get_xdisplay(display);
  // Nothing is drawn through it: any visual of the screen does.
  if (!target_)
    target_ = cairo_xlib_surface_create(x, gdk_x11_surface_get_xid(surface),
                                        DefaultVisual(x, DefaultScreen(x)), 1, 1);
  held_ = cairo_surface_create_similar_image(target_, CAIRO_FORMAT_ARGB32, width, height);
  heldBytes_ = bytes;
  giveBackPages();
#else
  (void)surface;
  (void)width;
  (void)height;
#endif
}

// Cairo cleared the picture, which is never drawn: its pages go back to the system, the segment stays.
// Only whole pages inside it, so no upload's share of the segment is touched.
void UploadMemory::giveBackPages() const {
  unsigned char* data = cairo_image_surface_get_data(held_);
  if (!data) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) +
                    static_cast<std::uintptr_t>(cairo_image_surface_get_stride(held_)) *
                        static_cast<std::uintptr_t>(cairo_image_surface_get_height(held_))) /
                   page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_REMOVE);
}

}  // namespace host
