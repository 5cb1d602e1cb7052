/*
 * Lets the user place a picture behind a fixed square and cuts out what the square covers. The
 * state is a scale and the picture's top left corner in view coordinates; the picture's frame, the
 * crop rectangle and the zoom limits are computed from these and the current bounds. Gestures and
 * layout change the state, then clamp it, then place the subviews, and that order keeps the square
 * covered. The first layout sets the scale, so there is no usable crop before it.
 */
#include "platform/services/PhotoCropView.h"

#include <algorithm>
#include <cmath>

namespace services {

std::shared_ptr<PhotoCropView> PhotoCropView::create(std::shared_ptr<ui::Image> image, ui::Rect frame) {
  auto view = std::make_shared<PhotoCropView>();
  view->setFrame(frame);
  // Set up after construction, because setUp takes a weak pointer to the view and that needs a
  // shared owner.
  view->setUp(std::move(image));
  return view;
}

void PhotoCropView::setUp(std::shared_ptr<ui::Image> image) {
  image_ = std::move(image);
  setBackgroundColor(ui::Color::blackColor());
  setClipsToBounds(true);
  picture_ = ui::ImageView::create(image_);
  picture_->setContentMode(ui::ContentMode::scaleToFill);
  addSubview(picture_);
  // The strips go above the picture and the border above the strips. They take no touches, so
  // drags and pinches reach this view.
  for (auto& dim : dims_) {
    dim = ui::View::create();
    dim->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.5));
    dim->setUserInteractionEnabled(false);
    addSubview(dim);
  }
  border_ = ui::View::create();
  border_->setBackgroundColor(std::nullopt);
  border_->layer().setBorderColor(ui::Color::whiteColor());
  border_->layer().setBorderWidth(1);
  border_->setUserInteractionEnabled(false);
  addSubview(border_);

  // The closures are kept by the view's own recognizers, so a strong pointer here would form a
  // cycle.
  std::weak_ptr<PhotoCropView> weak = sharedFromThisAs<PhotoCropView>();
  addGestureRecognizer(ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (!self) return;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
    const ui::Point t = pan.translationInView(self.get());
    // The translation counts from the start of the drag, so the picture moves by the difference
    // from the last report: translations of 10 and then 25 move it by 10 and then 15. Each new
    // drag must start again from zero.
    if (g.state() == ui::GestureRecognizer::State::began) self->lastPan_ = {0, 0};
    self->moveBy({t.x - self->lastPan_.x, t.y - self->lastPan_.y});
    self->lastPan_ = t;
  }));
  addGestureRecognizer(ui::PinchGestureRecognizer::create([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (!self) return;
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(g);
    self->zoomBy(pinch.scale());
    // Back to 1, so that the next report is relative to this one. Otherwise reports of 1.1 and 1.2
    // would multiply to 1.32.
    pinch.setScale(1);
  }));
}

ui::Rect PhotoCropView::cropSquare() const {
  const ui::Rect b = bounds();
  // The shorter side decides: bounds of 320 by 480 at the origin give a square of 320 at (0, 80).
  const double side = std::min(b.width(), b.height());
  return ui::Rect(b.x() + (b.width() - side) / 2, b.y() + (b.height() - side) / 2, side, side);
}

double PhotoCropView::minimumZoomScale() const {
  if (!image_ || image_->size().width <= 0 || image_->size().height <= 0) return 1;
  const double side = cropSquare().width();
  // The larger ratio covers the square both ways. A 640 by 480 picture on a square of 320 gives
  // max(0.5, 0.667), so it lies 427 wide and 320 high.
  return std::max(side / image_->size().width, side / image_->size().height);
}

ui::Rect PhotoCropView::imageFrame() const {
  if (!image_) return {};
  return ui::Rect(origin_.x, origin_.y, image_->size().width * scale_, image_->size().height * scale_);
}

ui::Rect PhotoCropView::cropRect() const {
  if (!image_ || scale_ <= 0) return {};
  const ui::Rect square = cropSquare();
  // The inverse of imageFrame: with the square at x 0, an origin of -53.3 and a scale of 0.667,
  // the crop starts at 80 in the picture and is 480 wide.
  return ui::Rect((square.x() - origin_.x) / scale_, (square.y() - origin_.y) / scale_,
                  square.width() / scale_, square.height() / scale_);
}

std::shared_ptr<ui::Image> PhotoCropView::croppedImage() const {
  if (!image_) return nullptr;
  const ui::Rect part = cropRect();
  // Points times the image's own scale give pixels, so a small crop isn't enlarged: 480 points at
  // scale 2 make 960, cut to 640. The lower bound of 1 avoids an empty output.
  const double pixels = std::min(kMaxOutputSide, std::max(1.0, std::round(part.width() * image_->scale())));
  return image_->croppedImage(part, {pixels, pixels});
}

void PhotoCropView::moveBy(ui::Point delta) {
  origin_ = {origin_.x + delta.x, origin_.y + delta.y};
  clamp();
  place();
}

void PhotoCropView::zoomBy(double factor) {
  // Written as a negation so that NaN is turned away too. Before the first layout there is no
  // scale to multiply.
  if (!(factor > 0) || !std::isfinite(factor) || scale_ <= 0) return;
  // The point of the picture under the square's centre stays there.
  const ui::Point centre = cropSquare().center();
  const double old = scale_;
  // Limited before the origin is worked out, so the ratio below is the zoom really applied;
  // otherwise the picture would drift when pinched at a limit. With the centre at 160 and the
  // origin at 0, doubling the scale puts the origin at -160.
  scale_ = std::clamp(scale_ * factor, minimumZoomScale(), minimumZoomScale() * kMaxZoom);
  origin_ = {centre.x - (centre.x - origin_.x) * scale_ / old,
             centre.y - (centre.y - origin_.y) * scale_ / old};
  clamp();
  place();
}

void PhotoCropView::clamp() {
  // The limits follow the bounds, so a resize can push an unchanged scale outside them. This comes
  // before imageFrame is read, since the frame depends on the scale.
  scale_ = std::clamp(scale_, minimumZoomScale(), minimumZoomScale() * kMaxZoom);
  const ui::Rect square = cropSquare();
  const ui::Rect picture = imageFrame();
  // The picture is at least as large as the square, so each low bound lies under its high one.
  origin_.x = std::min(std::max(origin_.x, square.maxX() - picture.width()), square.minX());
  origin_.y = std::min(std::max(origin_.y, square.maxY() - picture.height()), square.minY());
}

void PhotoCropView::layoutSubviews() {
  // Later layouts skip this and keep the user's zoom and position, as far as clamp allows. While
  // the view has no width the scale stays 0, and a later layout fits the picture.
  if (scale_ <= 0 && image_ && bounds().width() > 0) {
    // At first the whole square is filled and the picture centred on it.
    scale_ = minimumZoomScale();
    const ui::Point centre = cropSquare().center();
    origin_ = {centre.x - image_->size().width * scale_ / 2, centre.y - image_->size().height * scale_ / 2};
  }
  clamp();
  place();
}

void PhotoCropView::place() {
  picture_->setFrame(imageFrame());
  const ui::Rect b = bounds();
  const ui::Rect s = cropSquare();
  // The top and bottom strips take the full width and the side strips only the height of the
  // square, so no two overlap and darken a place twice. In a tall view the side strips have no
  // width.
  dims_[0]->setFrame(ui::Rect(b.x(), b.y(), b.width(), s.minY() - b.y()));
  dims_[1]->setFrame(ui::Rect(b.x(), s.maxY(), b.width(), b.maxY() - s.maxY()));
  dims_[2]->setFrame(ui::Rect(b.x(), s.minY(), s.minX() - b.x(), s.height()));
  dims_[3]->setFrame(ui::Rect(s.maxX(), s.minY(), b.maxX() - s.maxX(), s.height()));
  border_->setFrame(s);
}

}  // namespace services
