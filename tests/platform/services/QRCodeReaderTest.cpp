/*
 * Checks the scanner without its screen: which code types it supports and when it passes a scanned
 * text on. Support depends on a video device being available, and a reader delivers codes only
 * between a successful start and a stop. Scans are simulated through deliverScannedCode, whose
 * result tells whether the code was taken. CaptureDevice holds the camera state statically, so the
 * fixture resets it on both sides.
 */
#include "platform/services/QRCodeReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/CaptureDevice.h"
#include "platform/testing/AppTest.h"

namespace {

using services::CaptureDevice;
using services::MediaType;
using services::QRCodeReader;

class QRCodeReaderTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CaptureDevice::reset();
  }
  void TearDown() override {
    CaptureDevice::reset();
    AppTest::TearDown();
  }
};

TEST_F(QRCodeReaderTest, ReaderSupportsKnownCodesOnlyWithACamera) {
  CaptureDevice::setDeviceAvailable(MediaType::audio, true);
  EXPECT_FALSE(QRCodeReader::supportsMetadataObjectTypes({services::kMetadataObjectTypeQRCode}))
      << "a microphone is no camera";
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  EXPECT_TRUE(QRCodeReader::supportsMetadataObjectTypes({services::kMetadataObjectTypeQRCode}));
  EXPECT_TRUE(QRCodeReader::supportsMetadataObjectTypes(
      {services::kMetadataObjectTypeQRCode, services::kMetadataObjectTypeEAN13Code}));
  // One unknown type is enough to refuse the whole list, even beside a supported one.
  EXPECT_FALSE(QRCodeReader::supportsMetadataObjectTypes(
      {services::kMetadataObjectTypeQRCode, "org.example.Hologram"}));
}

TEST_F(QRCodeReaderTest, ReaderReportsCodesOfItsKindOnlyWhileItRuns) {
  auto reader = QRCodeReader::readerWithMetadataObjectTypes({services::kMetadataObjectTypeQRCode});
  std::vector<std::string> read;
  reader->setCompletionWithBlock([&](const std::string& text) { read.push_back(text); });

  // A start without a camera is dropped, not remembered: once the camera is there, startScanning
  // has to be called again.
  reader->startScanning();
  EXPECT_FALSE(reader->running()) << "no camera, no session";
  EXPECT_FALSE(reader->deliverScannedCode("before"));

  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  reader->startScanning();
  EXPECT_TRUE(reader->running());
  EXPECT_TRUE(reader->deliverScannedCode("https://example.com/a"));
  // The reader was made for QR codes alone, so a barcode is turned away although the device could
  // read it. The session goes on, as the next scan shows.
  EXPECT_FALSE(reader->deliverScannedCode("6901234567892", services::kMetadataObjectTypeEAN13Code));
  EXPECT_TRUE(reader->deliverScannedCode("second"));
  reader->stopScanning();
  EXPECT_FALSE(reader->deliverScannedCode("after"));
  // The completion heard exactly the accepted texts, in order; those refused before, during and
  // after the session are absent.
  EXPECT_EQ(read, (std::vector<std::string>{"https://example.com/a", "second"}));
}

}  // namespace
