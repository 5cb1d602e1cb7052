#pragma once

#include <gtk/gtk.h>

#include <cstddef>

namespace host {

// GTK's cairo renderer sends each X11 frame to the display through cairo's shared memory, whose segments
// cairo gives back as soon as no picture in them is in use: a new one was attached every few frames,
// and each frame's pages were faulted in again, a fifth of a key's processor time. A picture held in
// that memory keeps a segment, which the frames' uploads then share. GL renderers upload otherwise and
// hold none. Cairo makes a segment eight times the next power of two of the picture that asks for it:
// one the size of the window leaves room for every frame's upload, the whole window's among them, and
// is taken again, smaller, when the window shrinks. The window takes it at the first input, or the first
// frame that draws only what changed: until then (the start) every frame is a whole one, whose segment
// cairo gives back with its pages, where a held one would keep the last whole upload's pages from the
// start.
class UploadMemory {
 public:
  UploadMemory() = default;
  UploadMemory(const UploadMemory&) = delete;
  UploadMemory& operator=(const UploadMemory&) = delete;
  ~UploadMemory();

  // Whether the window's renderer is cairo's, as it is once the window is realized.
  void setCairoUploads(bool cairo) { cairoUploads_ = cairo; }
  // Holds memory as large as `window` is now (nothing where cairo does not upload, or not on X11).
  void holdFor(GtkWidget* window);
  bool isHeld() const { return held_ != nullptr; }
  // The bytes held (0 when none is).
  std::size_t bytesHeld() const { return held_ ? heldBytes_ : 0; }

 private:
  void take(GdkSurface* surface, int width, int height);
  void giveBackPages() const;

  bool cairoUploads_ = false;
  cairo_surface_t* target_ = nullptr;
  cairo_surface_t* held_ = nullptr;
  std::size_t heldBytes_ = 0;
};

}  // namespace host
