#pragma once

#include <memory>
#include <vector>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/View.h"

namespace ui {

// Shows an image laid out by the content mode. Image views take no touches unless told to.
class ImageView : public View {
 public:
  static std::shared_ptr<ImageView> create(Rect frame = {});
  // Sized to the image.
  static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);
  explicit ImageView(Rect frame = {});

  const std::shared_ptr<Image>& image() const { return image_; }
  virtual void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) {
    markDamaged();
    highlightedImage_ = std::move(image);
    markDamaged();
  }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) {
    markDamaged();
    highlighted_ = h;
    markDamaged();
  }
  // The image shown now: the highlighted one while highlighted, when there is one.
  std::shared_ptr<Image> displayedImage() const;

  // Frame animation: recorded, the first frame shown while it runs. Each change of what shows marks it.
  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  // Accessibility: what a reader says of it.
  // A picture is read only where a screen named what it shows.
  bool isAccessibilityElementByDefault() const override { return !accessibilityLabel().empty(); }
  std::optional<Color> drawnGround(const Rect& part) const override;
  unsigned defaultAccessibilityTraits() const override;

  Size sizeThatFits(Size size) const override;
  // Where the image is painted in the bounds under the content mode.
  Rect imageRect() const;
  // An image larger than the view spills past its bounds unless the view clips.
  Rect paintedExtent() const override { return imageRect(); }
  void paintContent(ContentPainter& painter) const override { painter.paintImageView(*this); }

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  std::vector<std::shared_ptr<Image>> animationImages_;
  double animationDuration_ = 0;
  bool animating_ = false;
};

// The rectangle an image of `imageSize` takes in `bounds` under `mode`.
Rect rectForContentMode(ContentMode mode, Size imageSize, const Rect& bounds);

}  // namespace ui
