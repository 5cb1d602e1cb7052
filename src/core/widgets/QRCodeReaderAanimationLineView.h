#pragma once

#include <memory>

#include "platform/ui/views/ImageView.h"

// The scan line of the QR-scan overlay. Each step moves it 2 points down until its top edge is 12 points
// above maxY, then it jumps back to minY and sweeps again.
class QRCodeReaderAanimationLineView : public ui::ImageView {
 public:
  static constexpr float kStep = 2;
  static constexpr double kStepDuration = 0.02;

  static std::shared_ptr<QRCodeReaderAanimationLineView> create(ui::Rect frame, float minY, float maxY);
  static std::shared_ptr<QRCodeReaderAanimationLineView> initWithFrameMinYMaxY(ui::Rect frame, float minY,
                                                                               float maxY) {
    return create(frame, minY, maxY);
  }
  QRCodeReaderAanimationLineView(ui::Rect frame, float minY, float maxY);

  float minY() const { return minY_; }
  void setMinY(float y) { minY_ = y; }
  float maxY() const { return maxY_; }
  void setMaxY(float y) { maxY_ = y; }

  // One step of the line.
  void startAnimation();

  // Every line shares one mark that the next step starts again from the top; it is set when the program
  // starts. Tests set it back.
  static bool restartsFromTop();
  static void resetSharedStateForTesting();

 private:
  void setup();
  void moveTopTo(double y);

  float minY_;
  float maxY_;
};
