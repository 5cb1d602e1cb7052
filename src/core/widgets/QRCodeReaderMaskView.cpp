/*
 * Gives every mask its half-opaque black look in the constructor, so that callers choose only the
 * rectangle it covers.
 */
#include "core/widgets/QRCodeReaderMaskView.h"

std::shared_ptr<QRCodeReaderMaskView> QRCodeReaderMaskView::create(ui::Rect frame) {
  return std::make_shared<QRCodeReaderMaskView>(frame);
}

QRCodeReaderMaskView::QRCodeReaderMaskView(ui::Rect frame) : View(frame) {
  setup();
}

void QRCodeReaderMaskView::setup() {
  setAlpha(0.5);
  setBackgroundColor(ui::Color::blackColor());
}
