/*
 * Lays out the scanner's overlay in the constructor and drives its moving line with a repeating
 * timer. The constructor first stores the window's side, top and bottom and then builds the
 * subviews; that order matters, because the line is created from the stored top and bottom.
 * Starting schedules a timer on the main run loop whose ticks each move the line one step, and
 * stopping cancels the timer and leaves the line in place.
 */
#include "core/widgets/QRCodeReaderView.h"

#include "core/widgets/QRCodeReaderMaskView.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace {

// The status bar above the window, and the reader screen's cancel button below it.
constexpr float kTopBar = 20;
constexpr float kCancelButton = 40;
constexpr float kWindowShare = 0.72f;

struct WindowGeometry {
  float w, h, side, top, bottom, strip;
};

WindowGeometry windowGeometry() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  WindowGeometry g{};
  g.w = static_cast<float>(screen.width);
  g.h = static_cast<float>(screen.height);
  g.side = g.w * kWindowShare;
  // On a 320 by 568 screen the side is 230.4, so the top is (568 - 20 - 230.4 - 40) / 2 = 138.8,
  // the bottom 369.2 and each side strip 44.8 wide.
  g.top = (g.h - kTopBar - g.side - kCancelButton) * 0.5f;
  g.bottom = g.top + g.side;
  g.strip = (g.w - g.side) / 2;
  return g;
}

// The view gets the image's own size at the origin. The caller moves it afterwards, since the
// right and bottom marks need that size to work out their position.
std::shared_ptr<ui::ImageView> cornerMark(const char* name) {
  auto image = ui::Image::named(name);
  auto view = ui::ImageView::create(ui::Rect(ui::Point{}, image->size()));
  view->setImage(image);
  return view;
}

}  // namespace

std::shared_ptr<QRCodeReaderView> QRCodeReaderView::create(ui::Rect frame) {
  return std::make_shared<QRCodeReaderView>(frame);
}

QRCodeReaderView::QRCodeReaderView(ui::Rect frame) : View(frame) {
  initSettingValue();
  setOverlayPickerView();
}

void QRCodeReaderView::initSettingValue() {
  const WindowGeometry g = windowGeometry();
  readerViewSideLength_ = g.side;
  animationLineMinY_ = g.top;
  animationLineMaxY_ = g.bottom;
}

std::shared_ptr<QRCodeReaderAanimationLineView> QRCodeReaderView::animationLine() {
  if (!animationLine_) {
    const WindowGeometry g = windowGeometry();
    // As wide as the window, with a height that is the same share of 12 points as the window is of
    // the screen's width: 230.4 * 12 / 320 = 8.64.
    animationLine_ = QRCodeReaderAanimationLineView::create(ui::Rect(g.strip, 0, g.side, g.side * 12 / g.w),
                                                            animationLineMinY_, animationLineMaxY_);
  }
  return animationLine_;
}

void QRCodeReaderView::setOverlayPickerView() {
  const WindowGeometry g = windowGeometry();
  const float w = g.w, h = g.h, s = g.side, t = g.top, b = g.bottom, l = g.strip;

  // Beneath the masks, so the line shows dimmed outside the window.
  addSubview(animationLine());

  // The four masks meet without overlapping, as two half-opaque layers would look darker where
  // they crossed: full-width strips above and below, and side strips only as tall as the window.
  addSubview(QRCodeReaderMaskView::create(ui::Rect(0, 0, w, t)));
  addSubview(QRCodeReaderMaskView::create(ui::Rect(0, t, l, s)));
  addSubview(QRCodeReaderMaskView::create(ui::Rect(w - l, t, l, s)));
  addSubview(QRCodeReaderMaskView::create(ui::Rect(0, b, w, h - b)));

  // w - 2 * l is the window's side again, so the border is one point wider and two points taller
  // than the window. With w = 320 and l = 44.8 it is 231.4 wide and starts at x = 44.3.
  const float borderWidth = w - 2 * l + 1;
  auto border = ui::View::create(ui::Rect((w - borderWidth) / 2, t - 1, borderWidth, s + 2));
  border->layer().setBorderColor(ui::Color::whiteColor());
  border->layer().setBorderWidth(1);
  addSubview(border);

  auto topLeft = cornerMark("QRCodeTopLeft");
  topLeft->setFrame(ui::Rect(ui::Point{l - 1, t - 1}, topLeft->frame().size));
  addSubview(topLeft);
  auto topRight = cornerMark("QRCodeTopRight");
  const ui::Size tr = topRight->frame().size;
  // Placed by its right edge, which lands one point outside the window at w - l + 1 whatever the
  // image's width. The bottom marks are placed by their lower edge in the same way, at b + 2.
  topRight->setFrame(ui::Rect(ui::Point{w - l - tr.width + 1, t - 1}, tr));
  addSubview(topRight);
  auto bottomLeft = cornerMark("QRCodeBottomLeft");
  const ui::Size bl = bottomLeft->frame().size;
  bottomLeft->setFrame(ui::Rect(ui::Point{l - 1, b - bl.height + 2}, bl));
  addSubview(bottomLeft);
  auto bottomRight = cornerMark("QRCodeBottomRight");
  const ui::Size br = bottomRight->frame().size;
  bottomRight->setFrame(ui::Rect(ui::Point{w - l - br.width + 1, b - br.height + 2}, br));
  addSubview(bottomRight);

  auto prompt = ui::Label::create(ui::Rect(l, b + 25, s, 20));
  prompt->setBackgroundColor(ui::Color::clearColor());
  prompt->setTextAlignment(ui::TextAlignment::center);
  prompt->setFont(ui::Font::boldSystemFontOfSize(13));
  prompt->setTextColor(ui::Color::whiteColor());
  prompt->setText(kPromptText);
  addSubview(prompt);
}

void QRCodeReaderView::startScanning() {
  // The repeating timer holds only a weak reference, so it does not keep the overlay alive, and a
  // tick after the overlay has gone does nothing. This needs the overlay to be owned by a shared
  // pointer, as create makes it.
  std::weak_ptr<ui::View> weak = weak_from_this();
  lineTimer_ = base::RunLoop::main().schedule(kLineInterval, true, [weak] {
    if (auto self = std::static_pointer_cast<QRCodeReaderView>(weak.lock())) self->animationForLine();
  });
}

void QRCodeReaderView::stopScanning() {
  // A stop without a running timer, or a second stop, ends here.
  if (!lineTimer_.isValid()) return;
  lineTimer_.invalidate();
  lineTimer_ = base::Timer();
}

void QRCodeReaderView::animationForLine() {
  animationLine()->startAnimation();
}
