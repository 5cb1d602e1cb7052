#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/FrameDiff.h"

namespace host {

// Which small pictures (patches) show a frame's change over the window's last whole picture, in device
// pixels. Each frame's change is shown by patches of its own, laid over all shown before, so the newest
// picture of every pixel is on top: a frame draws only what changed in it, never all that changed since
// the last whole picture, which a GL renderer would shade again at every frame. Changes near each other
// share one patch (one widget, one upload, where a band across the screen would otherwise take several);
// a patch that lies wholly under a newer one is taken for it (a band that changes at every frame keeps
// one). Too many patches, or too much of the screen under them, and the area is drawn whole instead.
//
// clang-format off
// what happened \ state          | no patches                | patches shown
// a frame changed rectangles     | patches for them, on top  | patches for them, on top; those under
//                                |                           | one wholly are hidden or taken for it
// ... past the bounds            | whole                     | whole
// the area was drawn whole       | -                         | none
// clang-format on
class PatchStack {
 public:
  // Past this many patches a frame draws the area whole.
  static constexpr std::size_t kMostPatches = 16;

  // A patch: which of them (its number stays while it is shown, and is used again after) and where.
  struct Patch {
    int id = 0;
    render::PixelRect rect;
    bool operator==(const Patch&) const = default;
  };
  // What a frame does: draws the area whole, or draws `drawn` (in this order, each over all before) and
  // hides `hidden`.
  struct Plan {
    bool whole = false;
    std::vector<Patch> drawn;
    std::vector<int> hidden;
  };

  // On a picture of `width` × `height` pixels.
  void resize(int width, int height);
  // The patches that show `changed` (rectangles inside the picture) over what is shown. With `whole` in
  // the plan nothing is kept: the caller draws the area whole and calls clear().
  Plan add(const std::vector<render::PixelRect>& changed);
  // The area was drawn whole: no patch shows anything.
  void clear();

  // Shown, from the lowest to the one on top.
  const std::vector<Patch>& shown() const { return shown_; }
  long pixelsShown() const;
  // Whether `extra` more pixels over those shown would pass a third of the picture.
  bool wouldPassBound(long extra) const;

  // Rectangles near each other joined, so that few remain: two become one where the one holding both
  // is not much larger than the two.
  static std::vector<render::PixelRect> joined(std::vector<render::PixelRect> rects);

 private:
  int width_ = 0;
  int height_ = 0;
  int nextId_ = 0;
  std::vector<int> free_;  // numbers of patches hidden, to be used again
  std::vector<Patch> shown_;
};

}  // namespace host
