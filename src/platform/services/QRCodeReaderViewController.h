#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/services/QRCodeReader.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace services {

class QRCodeReaderOverlay;
class QRCodeReaderViewController;

// Hears what the reader screen read, and that the user left it.
class QRCodeReaderDelegate {
 public:
  virtual ~QRCodeReaderDelegate() = default;
  virtual void readerDidScanResult(QRCodeReaderViewController& reader, const std::string& result) {
    (void)reader;
    (void)result;
  }
  virtual void readerDidCancel(QRCodeReaderViewController& reader) { (void)reader; }
};

// The platform's QR-code reader screen: the camera picture with the application's camera view laid over
// it, and a cancel button along the bottom. It scans from each appearance to the next disappearance,
// reports every code read to its delegate and completion (and keeps scanning), and reports a tap on the
// cancel button as a cancel. On this machine there is no camera: the picture area says so in plain
// words, and tests feed codes through codeReader()->deliverScannedCode.
//
// A camera view that also implements QRCodeReaderOverlay is told when scanning starts and stops.
class QRCodeReaderViewController : public ui::ViewController {
 public:
  static constexpr double kCancelButtonHeight = 40;
  static constexpr const char* kDefaultCancelButtonTitle = "退出";
  static constexpr const char* kNoCameraText = "No camera on this device";
  // Posted by the platform when the device turns.
  static constexpr const char* kDeviceOrientationDidChangeNotification =
      "UIDeviceOrientationDidChangeNotification";

  // The defaults: QR codes only, the cancel button titled "退出", scanning from each appearance.
  static std::shared_ptr<QRCodeReaderViewController> create(std::shared_ptr<ui::View> cameraView);
  static std::shared_ptr<QRCodeReaderViewController> create(std::shared_ptr<ui::View> cameraView,
                                                            std::string cancelButtonTitle,
                                                            std::shared_ptr<QRCodeReader> codeReader,
                                                            bool startScanningAtLoad);
  QRCodeReaderViewController(std::shared_ptr<ui::View> cameraView, std::string cancelButtonTitle,
                             std::shared_ptr<QRCodeReader> codeReader, bool startScanningAtLoad);

  std::shared_ptr<QRCodeReaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QRCodeReaderDelegate> delegate) { delegate_ = std::move(delegate); }
  // Hears each code read, and nothing (no text) on a cancel.
  void setCompletionWithBlock(std::function<void(const std::optional<std::string>& result)> completion) {
    completion_ = std::move(completion);
  }

  const std::shared_ptr<QRCodeReader>& codeReader() const { return codeReader_; }
  const std::shared_ptr<ui::View>& cameraView() const { return cameraView_; }
  // The camera picture, beneath everything of the camera view.
  const std::shared_ptr<ui::View>& previewView() const { return previewView_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::string& cancelButtonTitle() const { return cancelButtonTitle_; }
  bool startScanningAtLoad() const { return startScanningAtLoad_; }

  void startScanning();
  void stopScanning();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void cancelAction();
  void didScan(const std::string& result);

  std::shared_ptr<ui::View> cameraView_;
  // The camera view as an overlay, where it is one; it lives as long as cameraView_.
  QRCodeReaderOverlay* overlay_;
  std::string cancelButtonTitle_;
  std::shared_ptr<QRCodeReader> codeReader_;
  bool startScanningAtLoad_;
  std::weak_ptr<QRCodeReaderDelegate> delegate_;
  std::function<void(const std::optional<std::string>&)> completion_;
  std::shared_ptr<ui::View> previewView_;
  std::shared_ptr<ui::Button> cancelButton_;
  base::Observer orientationObserver_;
};

}  // namespace services
