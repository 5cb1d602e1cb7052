#include "platform/host/paint/PatchStack.h"

#include <algorithm>
#include <optional>

namespace host {

namespace {

// Two changes share a patch where the one holding both adds at most a quarter of theirs and a small
// square: a line's pieces, or a band's, but not a caret and a count half a screen apart.
constexpr double kJoinGrowth = 1.25;
constexpr long kJoinSlack = 64L * 64L;
// A frame's change in at most this many patches: more widgets a frame cost more than the pixels they spare.
constexpr std::size_t kMostAFrame = 4;

long area(const render::PixelRect& r) {
  return static_cast<long>(r.width) * r.height;
}

bool inside(const render::PixelRect& inner, const render::PixelRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

void PatchStack::resize(int width, int height) {
  width_ = width;
  height_ = height;
}

void PatchStack::clear() {
  for (const Patch& p : shown_) free_.push_back(p.id);
  shown_.clear();
}

long PatchStack::pixelsShown() const {
  long pixels = 0;
  for (const Patch& p : shown_) pixels += area(p.rect);
  return pixels;
}

bool PatchStack::wouldPassBound(long extra) const {
  return static_cast<double>(pixelsShown() + extra) * 3 > static_cast<double>(width_) * height_;
}

std::vector<render::PixelRect> PatchStack::joined(std::vector<render::PixelRect> rects) {
  std::erase_if(rects, [](const render::PixelRect& r) { return r.width <= 0 || r.height <= 0; });
  for (;;) {
    // The pair whose joining adds the fewest pixels.
    std::size_t bestA = 0, bestB = 0;
    long bestGrowth = -1;
    for (std::size_t a = 0; a < rects.size(); ++a) {
      for (std::size_t b = a + 1; b < rects.size(); ++b) {
        const long growth = area(render::unite(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
        if (bestGrowth < 0 || growth < bestGrowth) {
          bestGrowth = growth;
          bestA = a;
          bestB = b;
        }
      }
    }
    if (bestGrowth < 0) break;
    const long both = area(rects[bestA]) + area(rects[bestB]);
    const bool near =
        static_cast<double>(both + bestGrowth) <= static_cast<double>(both) * kJoinGrowth + kJoinSlack;
    if (!near && rects.size() <= kMostAFrame) break;
    rects[bestA] = render::unite(rects[bestA], rects[bestB]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
  return rects;
}

PatchStack::Plan PatchStack::add(const std::vector<render::PixelRect>& changed) {
  Plan plan;
  const std::vector<render::PixelRect> rects = joined(changed);
  // What would stay shown: every patch not wholly under one of the new ones.
  std::size_t staying = 0;
  long pixels = 0;
  for (const Patch& p : shown_) {
    if (std::none_of(rects.begin(), rects.end(), [&](const auto& r) { return inside(p.rect, r); })) {
      ++staying;
      pixels += area(p.rect);
    }
  }
  for (const render::PixelRect& r : rects) pixels += area(r);
  if (staying + rects.size() > kMostPatches ||
      static_cast<double>(pixels) * 3 > static_cast<double>(width_) * height_) {
    plan.whole = true;
    return plan;
  }
  for (const render::PixelRect& r : rects) {
    // The newest of those wholly under it is taken for it; the others go.
    std::optional<int> taken;
    for (auto p = shown_.rbegin(); p != shown_.rend(); ++p) {
      if (!inside(p->rect, r)) continue;
      if (taken) {
        plan.hidden.push_back(p->id);
      } else {
        taken = p->id;
      }
    }
    std::erase_if(shown_, [&](const Patch& p) { return inside(p.rect, r); });
    int id = 0;
    if (taken) {
      id = *taken;
    } else if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = nextId_++;
    }
    shown_.push_back({id, r});
    plan.drawn.push_back({id, r});
  }
  // Used again only from the next frame on, so a number hidden is not drawn again in the same plan.
  free_.insert(free_.end(), plan.hidden.begin(), plan.hidden.end());
  return plan;
}

}  // namespace host
