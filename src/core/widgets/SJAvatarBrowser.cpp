/*
 * Opens and closes a full-screen viewer made of a black backdrop and one enlarged image view.
 * Showing records where the tapped picture sits in the window, puts a second view with the same
 * image there and animates it to the screen's width. A tap on the backdrop leads to hiding, which
 * animates back to the recorded place. That rectangle is shared, so it must stay unchanged between
 * showing and hiding.
 */
#include "core/widgets/SJAvatarBrowser.h"

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

// One origin for the whole viewer, as only one picture is shown at a time.
ui::Rect& originRect() {
  static ui::Rect rect;
  return rect;
}

constexpr double kDuration = 0.3;

}  // namespace

void SJAvatarBrowser::showImage(const std::shared_ptr<ui::ImageView>& avatarImageView) {
  if (!avatarImageView) return;
  auto image = avatarImageView->image();
  // Nothing to enlarge, and a picture without extent would give a height of infinity.
  if (!image || image->size().width <= 0 || image->size().height <= 0) return;
  auto window = ui::Application::shared().keyWindow();
  if (!window) return;

  const ui::Size screen = ui::Screen::main().bounds().size;
  auto backgroundView = ui::View::create(ui::Rect(0, 0, screen.width, screen.height));
  backgroundView->setBackgroundColor(ui::Color::blackColor());
  backgroundView->setAlpha(0);

  // Window coordinates also hold inside the backdrop, because the backdrop starts at the window's
  // origin.
  originRect() = avatarImageView->convertRectToView(avatarImageView->bounds(), window.get());
  auto imageView = ui::ImageView::create(originRect());
  imageView->setImage(image);
  imageView->setTag(kImageTag);
  backgroundView->addSubview(imageView);
  window->addSubview(backgroundView);

  backgroundView->addGestureRecognizer(ui::TapGestureRecognizer::create([](ui::GestureRecognizer& tap) {
    SJAvatarBrowser::hideImage(static_cast<ui::TapGestureRecognizer&>(tap));
  }));

  // Keeps the picture's proportions at full width: 200 by 100 on a 320-point screen becomes 320 by
  // 160. A result taller than the screen gets a negative y and overflows equally at top and
  // bottom.
  const double height = image->size().height * screen.width / image->size().width;
  ui::View::animate(kDuration, [&] {
    imageView->setFrame(ui::Rect(0, (screen.height - height) / 2, screen.width, height));
    backgroundView->setAlpha(1);
  });
}

void SJAvatarBrowser::hideImage(ui::TapGestureRecognizer& tap) {
  auto backgroundView = tap.view();
  if (!backgroundView) return;
  auto imageView = backgroundView->viewWithTag(kImageTag);
  ui::View::animate(
      kDuration,
      [&] {
        if (imageView) imageView->setFrame(originRect());
        backgroundView->setAlpha(0);
      },
      [weak = std::weak_ptr<ui::View>(backgroundView)](bool) {
        // Removed only after the fade, and the picture goes with it as its subview.
        if (auto view = weak.lock()) view->removeFromSuperview();
      });
}
