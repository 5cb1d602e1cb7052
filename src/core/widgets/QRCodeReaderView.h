#pragma once

#include <memory>
#include <optional>

#include "core/widgets/QRCodeReaderAanimationLineView.h"
#include "platform/base/RunLoop.h"
#include "platform/services/QRCodeReaderOverlay.h"
#include "platform/ui/views/View.h"

// What the QR-code reader screen lays over its camera picture: everything outside a square scanning
// window dimmed, the window framed in white with four corner marks, a line sweeping down through it while
// scanning runs, and a prompt beneath it. A guide only: codes are read anywhere in the picture.
//
// The geometry comes from the main screen's size, not from the overlay's frame: with W x H the screen,
// the window's side is S = 0.72 W, its top T = (H - 20 - S - 40) / 2 (centred between the status bar and
// the reader's 40-point cancel button), its bottom B = T + S, and the side strips L = (W - S) / 2 wide.
class QRCodeReaderView : public ui::View, public services::QRCodeReaderOverlay {
 public:
  static constexpr double kLineInterval = 0.02;
  static constexpr const char* kPromptText = "将二维码置于框内, 即可自动扫描";

  // `init` gives a zero frame.
  static std::shared_ptr<QRCodeReaderView> create(ui::Rect frame = {});
  static std::shared_ptr<QRCodeReaderView> initWithFrame(ui::Rect frame) { return create(frame); }
  explicit QRCodeReaderView(ui::Rect frame = {});

  // Made on first use.
  std::shared_ptr<QRCodeReaderAanimationLineView> animationLine();
  bool isScanning() const { return lineTimer_.isValid(); }
  float readerViewSideLength() const { return readerViewSideLength_; }
  float animationLineMinY() const { return animationLineMinY_; }
  float animationLineMaxY() const { return animationLineMaxY_; }

  // Computes the window's side, top and bottom from the screen's size.
  void initSettingValue();
  // Adds the line, the masks, the border, the corner marks and the prompt, each over the ones before.
  void setOverlayPickerView();

  // Moves the line a step every 0.02 seconds until stopScanning; a stopped line stays where it is.
  void startScanning() override;
  void stopScanning() override;
  void animationForLine();

 private:
  std::shared_ptr<QRCodeReaderAanimationLineView> animationLine_;
  base::Timer lineTimer_;
  float readerViewSideLength_ = 0;
  float animationLineMinY_ = 0;
  float animationLineMaxY_ = 0;
};
