#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ImageView.h"

// Shows the picture of a tapped image view full-screen over a black backdrop on the key window; a tap
// anywhere shrinks it back to its place and closes the viewer. It has no instances: its views live
// only while they are on screen.
class SJAvatarBrowser {
 public:
  SJAvatarBrowser() = delete;

  // The picture grows from the image view's place to the screen's width in 0.3 s. An image view
  // without a picture, or with one of no width or height, opens nothing.
  static void showImage(const std::shared_ptr<ui::ImageView>& avatarImageView);
  // The backdrop's tap: the picture returns to its place in 0.3 s, then the backdrop goes.
  static void hideImage(ui::TapGestureRecognizer& tap);

  // Tag of the enlarged picture in the backdrop.
  static constexpr int kImageTag = 1;
};
