#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services {

// Kinds of machine-readable code, named as the platform names them.
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* kMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* kMetadataObjectTypeCode128Code = "org.iso.Code128";

// Reads codes from the camera picture. Without a camera it never runs, and nothing is read: this
// machine has none, so the reader reports that it supports nothing until a test gives the device a
// camera (CaptureDevice::setDeviceAvailable). Codes the camera would see are fed in with
// deliverScannedCode. Main thread only.
class QRCodeReader {
 public:
  static std::shared_ptr<QRCodeReader> readerWithMetadataObjectTypes(std::vector<std::string> types);
  explicit QRCodeReader(std::vector<std::string> types);

  // Whether this device can read every one of these kinds of code: it needs a camera, and knows the
  // kinds named above.
  static bool supportsMetadataObjectTypes(const std::vector<std::string>& types);

  const std::vector<std::string>& metadataObjectTypes() const { return types_; }
  // Starts the camera session; without a camera the reader stays stopped.
  void startScanning();
  void stopScanning();
  bool running() const { return running_; }

  // Hears every code read while the reader runs.
  void setCompletionWithBlock(std::function<void(const std::string& result)> completion) {
    completion_ = std::move(completion);
  }

  // The camera saw a code: a running reader of that kind reports its text. Returns whether it did.
  bool deliverScannedCode(const std::string& text, const std::string& type = kMetadataObjectTypeQRCode);

 private:
  std::vector<std::string> types_;
  bool running_ = false;
  std::function<void(const std::string&)> completion_;
};

}  // namespace services
