/*
 * Chooses which picture an image view shows and works out where it lies in the bounds.
 * displayedImage() makes the choice, and sizing, placement and colour sampling all go through it,
 * so they agree on the same picture. rectForContentMode() does the geometry from plain sizes and
 * needs no view. Setters mark damage before changing what shows, because the old picture may cover
 * a different area from the new one.
 */
#include "platform/ui/views/ImageView.h"

#include "platform/ui/focus/Accessibility.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(Rect frame) {
  return std::make_shared<ImageView>(frame);
}

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image) {
  // A null image gives a view of zero size rather than an error.
  Size s = image ? image->size() : Size{};
  auto view = std::make_shared<ImageView>(Rect(0, 0, s.width, s.height));
  view->setImage(std::move(image));
  return view;
}

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  markDamaged();
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images) {
  markDamaged();
  animationImages_ = std::move(images);
  markDamaged();
}

void ImageView::startAnimating() {
  markDamaged();
  // With no frames the animation does not start, so isAnimating() stays false.
  animating_ = !animationImages_.empty();
  markDamaged();
}

void ImageView::stopAnimating() {
  markDamaged();
  animating_ = false;
  markDamaged();
}

std::shared_ptr<Image> ImageView::displayedImage() const {
  // A running animation wins over the highlight, and the highlight over the plain image. The empty
  // test matters when the frames are cleared while animating.
  if (animating_ && !animationImages_.empty()) return animationImages_.front();
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

std::optional<Color> ImageView::drawnGround(const Rect& part) const {
  const auto image = displayedImage();
  // A template is drawn in the tint, not in its own colours.
  if (!image || image->renderingMode() == Image::RenderingMode::alwaysTemplate) return std::nullopt;
  // The part of the picture drawn under `part`: a banner's text stands on its own band of the picture.
  const Rect drawn = imageRect();
  const Size size = image->size();
  if (drawn.width() <= 0 || drawn.height() <= 0) return std::nullopt;
  // Converts view points to image units: a 200 by 100 image drawn at 100 by 50 gives a scale of 2,
  // so a part 10 points in from the drawn edge samples from 20 in the image.
  const double sx = size.width / drawn.width(), sy = size.height / drawn.height();
  return image->mostCommonColor(
      Rect((part.x() - drawn.x()) * sx, (part.y() - drawn.y()) * sy, part.width() * sx, part.height() * sy));
}

Size ImageView::sizeThatFits(Size) const {
  auto image = displayedImage();
  return image ? image->size() : Size{};
}

Rect ImageView::imageRect() const {
  auto image = displayedImage();
  return rectForContentMode(contentMode(), image ? image->size() : Size{}, bounds());
}

Rect rectForContentMode(ContentMode mode, Size s, const Rect& b) {
  double bw = b.size.width, bh = b.size.height;
  switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
      return b;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
      // An image without area has no aspect ratio and would divide by zero, so the whole bounds
      // are returned.
      if (s.width <= 0 || s.height <= 0) return b;
      double sx = bw / s.width, sy = bh / s.height;
      // For a 100 by 50 image in 200 by 200 bounds the ratios are 2 and 4. Fit takes 2 and gives
      // 200 by 100 at y 50; fill takes 4 and gives 400 by 200 at x -100, past both sides.
      double k = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      double w = s.width * k, h = s.height * k;
      return Rect(b.origin.x + (bw - w) / 2, b.origin.y + (bh - h) / 2, w, h);
    }
    default:
      break;
  }
  // The remaining modes keep the image's own size. Both axes start centred and the tests below
  // move an axis to an edge, so top stays centred across and left stays centred down.
  double x = b.origin.x + (bw - s.width) / 2;
  double y = b.origin.y + (bh - s.height) / 2;
  if (mode == ContentMode::left || mode == ContentMode::topLeft || mode == ContentMode::bottomLeft)
    x = b.origin.x;
  if (mode == ContentMode::right || mode == ContentMode::topRight || mode == ContentMode::bottomRight)
    x = b.origin.x + bw - s.width;
  if (mode == ContentMode::top || mode == ContentMode::topLeft || mode == ContentMode::topRight)
    y = b.origin.y;
  if (mode == ContentMode::bottom || mode == ContentMode::bottomLeft || mode == ContentMode::bottomRight)
    y = b.origin.y + bh - s.height;
  return Rect(x, y, s.width, s.height);
}

unsigned ImageView::defaultAccessibilityTraits() const {
  return AccessibilityTrait::image;
}

}  // namespace ui
