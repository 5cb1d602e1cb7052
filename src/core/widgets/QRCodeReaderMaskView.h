#pragma once

#include <memory>

#include "platform/ui/views/View.h"

// One dimming rectangle of the QR-scan overlay: black at half opacity.
class QRCodeReaderMaskView : public ui::View {
 public:
  static std::shared_ptr<QRCodeReaderMaskView> create(ui::Rect frame = {});
  static std::shared_ptr<QRCodeReaderMaskView> initWithFrame(ui::Rect frame) { return create(frame); }
  explicit QRCodeReaderMaskView(ui::Rect frame = {});

 private:
  void setup();
};
