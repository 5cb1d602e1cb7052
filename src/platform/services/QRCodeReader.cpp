/*
 * Passes scanned text to a completion while the reader runs, and only for the kinds of code it was
 * built with. The camera is checked when scanning starts and not again for each code.
 */
#include "platform/services/QRCodeReader.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/services/CaptureDevice.h"

namespace services {

namespace {

bool isKnownType(const std::string& type) {
  return type == kMetadataObjectTypeQRCode || type == kMetadataObjectTypeEAN13Code ||
         type == kMetadataObjectTypeCode128Code;
}

}  // namespace

std::shared_ptr<QRCodeReader> QRCodeReader::readerWithMetadataObjectTypes(std::vector<std::string> types) {
  return std::make_shared<QRCodeReader>(std::move(types));
}

QRCodeReader::QRCodeReader(std::vector<std::string> types) : types_(std::move(types)) {}

bool QRCodeReader::supportsMetadataObjectTypes(const std::vector<std::string>& types) {
  if (!CaptureDevice::hasDeviceWithMediaType(MediaType::video)) return false;
  // With a camera, an empty list counts as supported, because all_of holds for no elements.
  return std::all_of(types.begin(), types.end(), isKnownType);
}

void QRCodeReader::startScanning() {
  if (running_) return;
  if (!CaptureDevice::hasDeviceWithMediaType(MediaType::video)) {
    base::logInfo("QR reader: this device has no camera, so nothing will be scanned");
    return;
  }
  running_ = true;
}

void QRCodeReader::stopScanning() {
  running_ = false;
}

bool QRCodeReader::deliverScannedCode(const std::string& text, const std::string& type) {
  if (!running_) return false;
  // A kind not asked for is refused without a call. For an accepted kind the result is true even
  // when no completion is set.
  if (std::find(types_.begin(), types_.end(), type) == types_.end()) return false;
  // The completion may stop or release the screen that owns this reader.
  auto completion = completion_;
  // No member is touched after this call, since the reader may be gone by then.
  if (completion) completion(text);
  return true;
}

}  // namespace services
