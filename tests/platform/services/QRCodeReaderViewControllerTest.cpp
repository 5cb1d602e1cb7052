/*
 * Tests the scanner screen: its layout, when scanning starts and stops, and how scans and cancels
 * reach the delegate and the completion. The fixture puts a home screen in a window, and the tests
 * present the reader screen from it, with an overlay that counts its start and stop calls.
 * Scanning follows the screen's appearance, so the tests advance the driver through the
 * transitions. Camera state, screen size and notification center are shared, and the fixture
 * resets the camera and the center around a test.
 */
#include "platform/services/QRCodeReaderViewController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/QRCodeReaderOverlay.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Screen.h"

namespace {

using services::CaptureDevice;
using services::MediaType;
using services::QRCodeReaderViewController;

// Serves both as the camera view and as the overlay that is told about scanning. Counting the
// calls shows a missed or repeated start that a plain flag would hide.
class CountingOverlay : public ui::View, public services::QRCodeReaderOverlay {
 public:
  void startScanning() override { ++starts; }
  void stopScanning() override { ++stops; }
  int starts = 0;
  int stops = 0;
};

// Records what the screen reports and, like the home page, dismisses the screen on a cancel.
class RecordingReaderDelegate : public services::QRCodeReaderDelegate {
 public:
  void readerDidScanResult(QRCodeReaderViewController&, const std::string& result) override {
    events.push_back("scan " + result);
  }
  void readerDidCancel(QRCodeReaderViewController& reader) override {
    events.push_back("cancel");
    reader.dismissViewController(true);
  }
  std::vector<std::string> events;
};

class QRCodeReaderViewControllerTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CaptureDevice::reset();
    base::NotificationCenter::defaultCenter().reset();
  }
  // The window and its screens go first, then the state they depend on.
  void TearDown() override {
    AppTest::TearDown();
    CaptureDevice::reset();
    base::NotificationCenter::defaultCenter().reset();
  }

  // A home screen in a window, and the reader screen made for it (not yet presented).
  void make(ui::Size screen = {320, 568}) {
    // Set before the window is created, so that the screens are laid out for this size. A test may
    // call this again for another size; the members then point to the new screens.
    ui::Screen::main().setSize(screen);
    home_ = ui::ViewController::create();
    showInWindow(home_);
    overlay_ = std::make_shared<CountingOverlay>();
    reader_ = QRCodeReaderViewController::create(overlay_);
    reader_->setDelegate(delegate_);
    reader_->setCompletionWithBlock([this](const std::optional<std::string>& result) {
      // A cancel reaches the completion as an empty optional and is recorded as none, which keeps
      // it apart from a scan of an empty text.
      completions_.push_back(result ? "result " + *result : "none");
    });
  }
  // Needs make() first. Waiting out the transition means that the screen has fully appeared and
  // scanning has begun if there is a camera.
  void present() {
    home_->presentViewController(reader_, true);
    driver().advance(ui::ViewController::kTransitionDuration);
  }

  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<CountingOverlay> overlay_;
  std::shared_ptr<QRCodeReaderViewController> reader_;
  std::shared_ptr<RecordingReaderDelegate> delegate_ = std::make_shared<RecordingReaderDelegate>();
  std::vector<std::string> completions_;
};

TEST_F(QRCodeReaderViewControllerTest, CameraViewFillsTheScreenDownToTheCancelButton) {
  for (ui::Size screen : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    SCOPED_TRACE(testing::Message() << screen);
    make(screen);
    present();
    ASSERT_EQ(driver().topController(), reader_);
    const double w = screen.width, h = screen.height;
    EXPECT_EQ(reader_->cameraView(), overlay_);
    // The button takes the bottom 40 points and the camera view the rest: on a 320 × 480 screen
    // the view is 440 high and the button starts at y = 440.
    EXPECT_EQ(overlay_->frame(), ui::Rect(0, 0, w, h - 40));
    EXPECT_EQ(reader_->cancelButton()->frame(), ui::Rect(0, h - 40, w, 40));
    EXPECT_EQ(driver().find("退出"), reader_->cancelButton());
    // The camera picture lies beneath everything the camera view shows.
    ASSERT_FALSE(overlay_->subviews().empty());
    EXPECT_EQ(overlay_->subviews().front(), reader_->previewView());
    EXPECT_EQ(reader_->previewView()->frame(), ui::Rect(0, 0, w, h - 40));
    // Taken down without animation before the next size, because make() replaces the home screen
    // and the reader while this one would still be presented.
    reader_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(QRCodeReaderViewControllerTest, WithoutACameraThePictureSaysSoPlainly) {
  make();
  present();
  EXPECT_TRUE(driver().showsText(QRCodeReaderViewController::kNoCameraText));
  // The screen opens normally, but the reader does not run, so a simulated scan is refused and the
  // delegate hears nothing.
  EXPECT_FALSE(reader_->codeReader()->running());
  EXPECT_FALSE(reader_->codeReader()->deliverScannedCode("nothing to see"));
  EXPECT_TRUE(delegate_->events.empty());
}

TEST_F(QRCodeReaderViewControllerTest, ScansFromEachAppearanceToTheNextDisappearance) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  make();
  // Making the screen is not enough to start the camera; that waits until it appears.
  EXPECT_EQ(overlay_->starts, 0);
  present();
  EXPECT_FALSE(driver().showsText(QRCodeReaderViewController::kNoCameraText));
  EXPECT_EQ(overlay_->starts, 1);
  EXPECT_TRUE(reader_->codeReader()->running());

  reader_->dismissViewController(true);
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(overlay_->stops, 1);
  EXPECT_FALSE(reader_->codeReader()->running());

  // Presents the same screen object again. The stop at its disappearance must not be final, so a
  // second start is counted.
  present();
  EXPECT_EQ(overlay_->starts, 2);
  EXPECT_TRUE(reader_->codeReader()->running());
}

TEST_F(QRCodeReaderViewControllerTest, ScannedTextReachesDelegateAndCompletionAndScanningGoesOn) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  make();
  present();
  // A scan neither closes the screen nor ends the session, so the second code is taken as well.
  // Whoever receives the text decides whether to leave.
  ASSERT_TRUE(reader_->codeReader()->deliverScannedCode("https://example.com/coupon?id=7"));
  ASSERT_TRUE(reader_->codeReader()->deliverScannedCode("second"));
  EXPECT_EQ(delegate_->events,
            (std::vector<std::string>{"scan https://example.com/coupon?id=7", "scan second"}));
  EXPECT_EQ(completions_,
            (std::vector<std::string>{"result https://example.com/coupon?id=7", "result second"}));
  EXPECT_TRUE(reader_->codeReader()->running());
  EXPECT_EQ(driver().topController(), reader_);
}

TEST_F(QRCodeReaderViewControllerTest, CancelButtonStopsScanningAndReportsACancel) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  make();
  present();
  ASSERT_TRUE(driver().tap("退出"));
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(completions_, (std::vector<std::string>{"none"}));
  // Checked before time is advanced: scanning stops with the tap itself, not when the dismissal
  // ends.
  EXPECT_FALSE(reader_->codeReader()->running());
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(driver().topController(), home_);
  // Both the cancel and the disappearance are occasions to stop, so the test asks for at least one
  // stop and fixes no exact number.
  EXPECT_GE(overlay_->stops, 1);
}

TEST_F(QRCodeReaderViewControllerTest, ScreenWithoutDelegateOrCompletionStillScansAndCancels) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  make();
  // Undoes what make() set, so that scan and cancel run with nobody listening.
  reader_->setDelegate({});
  reader_->setCompletionWithBlock({});
  present();
  EXPECT_TRUE(reader_->codeReader()->deliverScannedCode("text"));
  ASSERT_TRUE(driver().tap("退出"));
  EXPECT_FALSE(reader_->codeReader()->running());
  // The cancel button stops scanning, but closing the screen is left to the delegate. With none
  // set, the reader stays on top.
  EXPECT_EQ(driver().topController(), reader_) << "nobody dismissed it";
}

TEST_F(QRCodeReaderViewControllerTest, TurningTheDeviceRedrawsTheCameraView) {
  make();
  present();
  // Presenting the screen may already have asked for redraws, so the test compares with the count
  // so far instead of expecting 1.
  const int before = overlay_->displayRequests();
  base::NotificationCenter::defaultCenter().post(
      QRCodeReaderViewController::kDeviceOrientationDidChangeNotification);
  EXPECT_EQ(overlay_->displayRequests(), before + 1);
}

TEST_F(QRCodeReaderViewControllerTest, ScreenGoneLeavesNothingBehind) {
  make();
  std::weak_ptr<QRCodeReaderViewController> weak = reader_;
  // Loads the view without presenting the screen, so the fixture's pointer is the sole owner a
  // test can see. If the view, the completion or the orientation observer kept the screen alive,
  // the weak pointer would not expire.
  reader_->loadViewIfNeeded();
  reader_.reset();
  EXPECT_TRUE(weak.expired());
  // Posted after the screen is gone: the notification must not reach a handler that still refers
  // to it.
  base::NotificationCenter::defaultCenter().post(
      QRCodeReaderViewController::kDeviceOrientationDidChangeNotification);
}

}  // namespace
