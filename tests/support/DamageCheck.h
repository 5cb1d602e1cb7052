#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "platform/render/FrameDiff.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/View.h"

namespace support {

// A window keeps its last picture and paints again only what the views marked. This paints the screen,
// makes `change`, and paints only the marks into the kept picture, as the window does: empty when that
// is the whole new picture, otherwise what went wrong. Marks must be kept (ui::View::DamageTracking).
inline std::string damageMissAfter(const std::function<void()>& change, double scale = 2) {
  const auto windows = ui::Application::shared().windows();
  const auto layOutAndTake = [&] {
    for (const auto& w : windows) w->layoutIfNeeded();
    return ui::View::takeDisplayDamage();
  };
  (void)layOutAndTake();
  render::SurfacePtr kept = render::paintScreen(windows, scale);
  change();
  const ui::View::DisplayDamage damage = layOutAndTake();
  render::SurfacePtr whole = render::paintScreen(windows, scale);
  if (!render::changedPixels(kept.get(), whole.get())) return "the change does not show";
  if (damage.isEmpty()) return "the change marked nothing";
  if (damage.whole) return "the change marked the whole screen";
  render::paintScreenInto(kept.get(), windows, scale, damage.rects);
  const auto stale = render::changedPixels(kept.get(), whole.get());
  if (!stale) return {};
  std::ostringstream out;
  out << "left stale at " << stale->x << "," << stale->y << " " << stale->width << "x" << stale->height;
  return out.str();
}

}  // namespace support
