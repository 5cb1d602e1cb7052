/*
 * Moves a scan line down between minY and maxY, one animated step per startAnimation() call, so
 * the caller has to keep calling it. A restart flag shared by all instances decides whether a call
 * first jumps back to the top.
 */
#include "core/widgets/QRCodeReaderAanimationLineView.h"

#include "platform/ui/pictures/Image.h"

namespace {

// Shared by every line view and true at first, so the first call starts at minY.
bool& restartFlag() {
  static bool flag = true;
  return flag;
}

}  // namespace

std::shared_ptr<QRCodeReaderAanimationLineView> QRCodeReaderAanimationLineView::create(ui::Rect frame,
                                                                                       float minY,
                                                                                       float maxY) {
  return std::make_shared<QRCodeReaderAanimationLineView>(frame, minY, maxY);
}

QRCodeReaderAanimationLineView::QRCodeReaderAanimationLineView(ui::Rect frame, float minY, float maxY)
    : ImageView(frame), minY_(minY), maxY_(maxY) {
  setup();
}

void QRCodeReaderAanimationLineView::setup() {
  setImage(ui::Image::named("QRCodeLine"));
}

bool QRCodeReaderAanimationLineView::restartsFromTop() {
  return restartFlag();
}

void QRCodeReaderAanimationLineView::resetSharedStateForTesting() {
  restartFlag() = true;
}

void QRCodeReaderAanimationLineView::moveTopTo(double y) {
  ui::Rect f = frame();
  f.origin.y = y;
  setFrame(f);
}

// With minY 0 and maxY 200, a call that finds the line at 188 or lower on the screen only puts it
// back at 0 and sets the flag; the next call animates again.
void QRCodeReaderAanimationLineView::startAnimation() {
  bool& restart = restartFlag();
  const auto y = static_cast<float>(frame().y());
  if (restart) {
    moveTopTo(minY_);
    restart = false;
  } else if (y < minY_) {
    restart = !restart;
    return;
  } else if (y >= maxY_ - 12) {
    moveTopTo(minY_);
    restart = true;
    return;
  }
  const double from = frame().y();
  ui::View::animate(kStepDuration, [this, from] { moveTopTo(from + kStep); });
}
