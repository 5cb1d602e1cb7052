/*
 * Works out where on the screen a page can be shown live. visibleRectOf rejects a hidden or nearly
 * transparent chain of views, cuts the page's bounds by its clipping ancestors and moves the rest
 * from window to screen coordinates. isCovered then tests that rectangle against the keyboard and
 * against what visitInFrontOf finds above the page. Nothing is kept between calls, so a changed
 * layout needs a new call.
 */
#include "platform/host/web/PageVisibility.h"

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/View.h"

namespace host {

namespace {

// A part of another view covering the page by more than this share hides the live page behind its
// picture; less (a bar's edge over a page laid out under it) leaves the page live.
constexpr double kCoveredShare = 0.25;

bool isCovered(const ui::View& page, const ui::Window& window, const ui::Rect& onScreen) {
  // Any overlap with the keyboard counts, however small; the share applies to views and windows
  // alone.
  if (ui::Keyboard::isVisible() && ui::Keyboard::frame().intersects(onScreen)) return true;
  const double area = onScreen.width() * onScreen.height();
  auto covers = [&](const ui::Rect& other) {
    const ui::Rect both = other.intersection(onScreen);
    // Sides are tested first, as two negative ones would multiply to a positive area. Over a 400
    // by 600 page the limit is 60000: a 400 by 100 bar leaves it live, a 400 by 200 panel covers
    // it.
    return both.width() > 0 && both.height() > 0 && both.width() * both.height() > kCoveredShare * area;
  };
  bool covered = false;
  visitInFrontOf(page, window, [&](const ui::View& view, const ui::Window& itsWindow) {
    // A window comes as its own view, and its frame is already in screen coordinates, so it needs
    // no shift.
    if (&view == &itsWindow) return covered = !view.isHidden() && covers(itsWindow.frame());
    if (view.isHidden() || view.alpha() < 0.01) return false;
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    covered =
        covers(ui::Rect(r.x() + itsWindow.frame().x(), r.y() + itsWindow.frame().y(), r.width(), r.height()));
    return covered;
  });
  return covered;
}

}  // namespace

void visitInFrontOf(const ui::View& page, const ui::Window& window,
                    const std::function<bool(const ui::View& view, const ui::Window& itsWindow)>& visit) {
  // Windows in front (alerts of their own level).
  bool behind = false;
  // Windows are listed back to front, so those after the page's own are above it.
  for (const auto& other : ui::Application::shared().windows()) {
    if (other.get() == &window) {
      behind = true;
      continue;
    }
    if (behind && visit(*other, *other)) return;
  }
  const ui::View* branch = &page;
  // At each level the siblings after the branch are drawn over it. The branch takes the old parent
  // before the parent moves up, so it stays a direct child of the list being searched.
  for (auto parent = page.superview(); parent; branch = parent.get(), parent = parent->superview()) {
    bool after = false;
    for (const auto& sibling : parent->subviews()) {
      if (sibling.get() == branch) {
        after = true;
        continue;
      }
      if (after && visit(*sibling, window)) return;
    }
  }
}

std::optional<ui::Rect> visibleRectOf(const ui::View& page) {
  auto window = page.window();
  if (!window || window->isHidden()) return std::nullopt;
  for (const ui::View* v = &page; v; v = v->superview().get()) {
    if (v->isHidden() || v->alpha() < 0.01) return std::nullopt;
  }
  ui::Rect rect = page.convertRectToView(page.bounds(), nullptr);
  // Both rectangles are in window coordinates here, so they can be intersected; ancestors that do
  // not clip let the page reach past them.
  for (auto v = page.superview(); v; v = v->superview()) {
    if (!v->clipsToBounds()) continue;
    rect = rect.intersection(v->convertRectToView(v->bounds(), nullptr));
  }
  if (rect.width() < 1 || rect.height() < 1) return std::nullopt;
  const ui::Rect onScreen(rect.x() + window->frame().x(), rect.y() + window->frame().y(), rect.width(),
                          rect.height());
  if (isCovered(page, *window, onScreen)) return std::nullopt;
  return onScreen;
}

}  // namespace host
