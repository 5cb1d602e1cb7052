#pragma once

#include <memory>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PinchGestureRecognizer.h"
#include "platform/ui/views/View.h"

namespace services {

// The square crop of the image picker: the picture behind a square as wide as the view, centred, with
// the rest dimmed. A one-finger drag moves the picture, a pinch scales it; the square always stays
// covered by the picture, and the picture is never smaller than that nor more than kMaxZoom times
// larger.
class PhotoCropView : public ui::View {
 public:
  static constexpr double kMaxZoom = 4;
  // The edited picture is at most this many pixels on a side.
  static constexpr double kMaxOutputSide = 640;

  static std::shared_ptr<PhotoCropView> create(std::shared_ptr<ui::Image> image, ui::Rect frame);
  PhotoCropView() = default;

  const std::shared_ptr<ui::Image>& image() const { return image_; }
  // The square, in this view's coordinates.
  ui::Rect cropSquare() const;
  // Where the picture lies, in this view's coordinates.
  ui::Rect imageFrame() const;
  // Points of the view per point of the picture.
  double zoomScale() const { return scale_; }
  double minimumZoomScale() const;
  // The part of the picture inside the square, in the picture's points.
  ui::Rect cropRect() const;
  // That part as a square picture of at most kMaxOutputSide pixels a side.
  std::shared_ptr<ui::Image> croppedImage() const;

  // The same as the gestures do: move the picture by a distance, scale it about the square's centre.
  void moveBy(ui::Point delta);
  void zoomBy(double factor);

  void layoutSubviews() override;

 private:
  void setUp(std::shared_ptr<ui::Image> image);
  // Keeps the scale within its bounds and the square covered.
  void clamp();
  void place();

  std::shared_ptr<ui::Image> image_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::View> dims_[4];
  std::shared_ptr<ui::View> border_;
  double scale_ = 0;  // 0 until the first layout fits the picture to the square
  ui::Point origin_;  // the picture's top left corner in view coordinates
  ui::Point lastPan_;
};

}  // namespace services
