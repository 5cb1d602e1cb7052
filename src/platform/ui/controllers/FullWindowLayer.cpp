/*
 * Puts a transparent control over the key window and fades it in and out. Showing and hiding share
 * `shown_`, which changes as soon as either is called, and `generation_`, which tells a finished
 * fade-out whether it is still current.
 */
#include "platform/ui/controllers/FullWindowLayer.h"

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"

namespace ui {

std::shared_ptr<FullWindowLayer> FullWindowLayer::create() {
  return std::make_shared<FullWindowLayer>();
}

FullWindowLayer::FullWindowLayer() : Control(Rect()) {
  setBackgroundColor(Color::clearColor());
  setOpaque(false);
}

bool FullWindowLayer::showInKeyWindow(double fadeDuration) {
  auto window = Application::shared().keyWindow();
  if (!window) return false;
  ++generation_;
  shown_ = true;
  setFrame(window->bounds());
  // The window may change size (a resized screen) while the layer is up.
  setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  setAlpha(0);
  window->addSubview(shared_from_this());
  View::animate(fadeDuration, [this] { setAlpha(1); });
  return true;
}

void FullWindowLayer::hide(double fadeDuration, std::function<void()> completion) {
  // A second hide returns here, and its completion is not run.
  if (!shown_) return;
  shown_ = false;
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      fadeDuration, [this] { setAlpha(0); },
      [weak, generation, completion = std::move(completion)](bool) {
        auto self = std::static_pointer_cast<FullWindowLayer>(weak.lock());
        // Show, hide, show gives generations 1, 2, 3: the fade-out holding 2 no longer matches, so
        // the layer stays and the completion is skipped.
        if (!self || self->generation_ != generation) return;
        self->removeFromSuperview();
        if (completion) completion();
      });
}

bool FullWindowLayer::accessibilityPerformEscape() {
  if (!shown_) return false;
  // A target may hide and release the layer, so it is kept alive until the actions return.
  auto keep = shared_from_this();
  sendActionsForControlEvents(ControlEvents::touchUpInside);
  return true;
}

}  // namespace ui
