#pragma once

namespace services {

// What the QR-code reader screen asks of a camera view that also implements this: to show scanning
// while the reader scans. The view itself is an ui::View laid over the camera picture.
class QRCodeReaderOverlay {
 public:
  virtual ~QRCodeReaderOverlay() = default;
  virtual void startScanning() = 0;
  virtual void stopScanning() = 0;
};

}  // namespace services
