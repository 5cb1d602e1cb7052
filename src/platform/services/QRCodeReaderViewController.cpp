/*
 * Puts a code reader on screen, with a camera view above and a cancel button below. Appearing
 * starts the reader if so configured, and disappearing stops it. Codes travel from the reader
 * through its completion to didScan, which tells the delegate and then the screen's own
 * completion; a cancel tells them in the opposite order. The screen takes over the reader's
 * completion, so callers listen here and not on the reader.
 */
#include "platform/services/QRCodeReaderViewController.h"

#include "platform/services/CaptureDevice.h"
#include "platform/services/QRCodeReaderOverlay.h"
#include "platform/ui/text/Font.h"

namespace services {

std::shared_ptr<QRCodeReaderViewController> QRCodeReaderViewController::create(
    std::shared_ptr<ui::View> cameraView) {
  return create(std::move(cameraView), kDefaultCancelButtonTitle,
                QRCodeReader::readerWithMetadataObjectTypes({kMetadataObjectTypeQRCode}), true);
}

std::shared_ptr<QRCodeReaderViewController> QRCodeReaderViewController::create(
    std::shared_ptr<ui::View> cameraView, std::string cancelButtonTitle,
    std::shared_ptr<QRCodeReader> codeReader, bool startScanningAtLoad) {
  auto controller = ui::ViewController::make<QRCodeReaderViewController>(
      std::move(cameraView), std::move(cancelButtonTitle), std::move(codeReader), startScanningAtLoad);
  // Wired after construction, because a weak pointer needs the shared owner. It also keeps the
  // reader, which the screen owns, from owning the screen in turn.
  std::weak_ptr<QRCodeReaderViewController> weak = controller;
  // Set through the member, as the argument has been moved from and a null one was replaced in the
  // constructor. A completion the given reader already had is overwritten.
  controller->codeReader_->setCompletionWithBlock([weak](const std::string& result) {
    if (auto self = weak.lock()) self->didScan(result);
  });
  return controller;
}

// A null camera view or reader is replaced by a default, so the other methods use both without
// checks. The overlay is looked up in cameraView_, which must therefore be declared before it; the
// cast gives null for a view that doesn't implement the overlay.
QRCodeReaderViewController::QRCodeReaderViewController(std::shared_ptr<ui::View> cameraView,
                                                       std::string cancelButtonTitle,
                                                       std::shared_ptr<QRCodeReader> codeReader,
                                                       bool startScanningAtLoad)
    : cameraView_(cameraView ? std::move(cameraView) : ui::View::create()),
      overlay_(dynamic_cast<QRCodeReaderOverlay*>(cameraView_.get())),
      cancelButtonTitle_(std::move(cancelButtonTitle)),
      codeReader_(codeReader ? std::move(codeReader)
                             : QRCodeReader::readerWithMetadataObjectTypes({kMetadataObjectTypeQRCode})),
      startScanningAtLoad_(startScanningAtLoad) {}

void QRCodeReaderViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(ui::Color::blackColor());
  const ui::Rect bounds = root->bounds();

  // The camera view and the button share the height: a root of 480 gives 440 and 40. In a root
  // lower than the button the camera view shrinks to nothing instead of getting a negative height.
  cameraView_->setFrame(ui::Rect(0, 0, bounds.width(), std::max(0.0, bounds.height() - kCancelButtonHeight)));
  cameraView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(cameraView_);

  // The camera picture goes beneath everything the camera view shows.
  previewView_ = ui::View::create(cameraView_->bounds());
  previewView_->setBackgroundColor(ui::Color::blackColor());
  previewView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  previewView_->setUserInteractionEnabled(false);
  // Asked once, at load: a camera that becomes available later doesn't remove the notice.
  if (!CaptureDevice::hasDeviceWithMediaType(MediaType::video)) {
    auto notice =
        ui::Label::create(ui::Rect(0, 0, previewView_->bounds().width(), previewView_->bounds().height()));
    notice->setText(kNoCameraText);
    notice->setTextColor(ui::Color::lightGrayColor());
    notice->setFont(ui::Font::systemFontOfSize(15));
    notice->setTextAlignment(ui::TextAlignment::center);
    notice->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    previewView_->addSubview(notice);
  }
  cameraView_->insertSubviewAtIndex(previewView_, 0);

  cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  cancelButton_->setFrame(
      ui::Rect(0, std::max(0.0, bounds.height() - kCancelButtonHeight), bounds.width(), kCancelButtonHeight));
  // The flexible top margin holds the button at the bottom edge at its fixed height, while the
  // camera view takes up the change in height.
  cancelButton_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
  cancelButton_->setTitleForState(cancelButtonTitle_, ui::ControlState::normal);
  cancelButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  cancelButton_->setTitleColorForState(ui::Color::grayColor(), ui::ControlState::highlighted);
  cancelButton_->addTarget(sharedFromThisAs<QRCodeReaderViewController>(),
                           &QRCodeReaderViewController::cancelAction, ui::ControlEvents::touchUpInside);
  root->addSubview(cancelButton_);

  std::weak_ptr<QRCodeReaderViewController> weak = sharedFromThisAs<QRCodeReaderViewController>();
  orientationObserver_ = base::NotificationCenter::defaultCenter().observe(
      kDeviceOrientationDidChangeNotification, [weak](const base::Notification&) {
        // A turn of the device redraws the camera view, whose drawing may depend on its shape.
        if (auto self = weak.lock()) self->cameraView_->setNeedsDisplay();
      });
}

void QRCodeReaderViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Without the flag the screen appears idle, and the caller starts the scan with startScanning.
  if (startScanningAtLoad_) startScanning();
}

void QRCodeReaderViewController::viewWillDisappear(bool animated) {
  // Stops a scan however it was started, including one the caller began by hand.
  stopScanning();
  ui::ViewController::viewWillDisappear(animated);
}

void QRCodeReaderViewController::startScanning() {
  codeReader_->startScanning();
  if (overlay_) overlay_->startScanning();
}

// Can run twice for one departure, on the cancel and again as the screen disappears, so an overlay
// must bear repeated stops.
void QRCodeReaderViewController::stopScanning() {
  codeReader_->stopScanning();
  if (overlay_) overlay_->stopScanning();
}

void QRCodeReaderViewController::cancelAction() {
  // The delegate usually dismisses and may release this screen.
  auto protector = shared_from_this();
  // Stopped before anyone is told, so the reader refuses codes delivered while the cancel is being
  // handled.
  stopScanning();
  if (completion_) completion_(std::nullopt);
  // The delegate is looked up after the completion has run, so one cleared or replaced there is
  // respected.
  if (auto d = delegate()) d->readerDidCancel(*this);
}

void QRCodeReaderViewController::didScan(const std::string& result) {
  // Either listener may let go of this screen, and the completion is still read after the delegate
  // returns. Scanning goes on, so a code delivered twice is reported twice.
  auto protector = shared_from_this();
  if (auto d = delegate()) d->readerDidScanResult(*this, result);
  if (completion_) completion_(result);
}

}  // namespace services
