/*
 * Checks the process-wide camera permission state that CaptureDevice keeps for a media type: its
 * status, the access requests still waiting, and whether a device exists. A request made while the
 * status is undecided stays pending until answerAccessRequests settles it, whereas a decided
 * status leaves nothing pending. Either way the handler is checked after the driver has run the
 * main loop. Because the state is static, the fixture resets it before and after a test.
 */
#include "platform/services/CaptureDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/services/QRCodeReader.h"
#include "platform/testing/AppTest.h"

namespace {

using services::AuthorizationStatus;
using services::CaptureDevice;
using services::MediaType;
using services::QRCodeReader;

class CaptureDeviceTest : public testing::AppTest {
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

TEST_F(CaptureDeviceTest, ThisMachineHasNoCameraAndNothingIsDecided) {
  EXPECT_FALSE(CaptureDevice::hasDeviceWithMediaType(MediaType::video));
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::video),
            AuthorizationStatus::notDetermined);
  EXPECT_FALSE(QRCodeReader::supportsMetadataObjectTypes({services::kMetadataObjectTypeQRCode}));
}

TEST_F(CaptureDeviceTest, UndecidedRequestWaitsForTheUsersAnswerThenAnswersOnTheMainLoop) {
  // The handlers hold this vector by reference, so the loop must run them before the test body
  // ends.
  std::vector<bool> answers;
  CaptureDevice::requestAccessForMediaTypeCompletionHandler(
      MediaType::video, [&](bool granted) { answers.push_back(granted); });
  CaptureDevice::requestAccessForMediaTypeCompletionHandler(
      MediaType::video, [&](bool granted) { answers.push_back(granted); });
  driver().runUntilIdle();
  EXPECT_TRUE(answers.empty()) << "nobody answered the question yet";
  EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 2u);

  CaptureDevice::answerAccessRequests(MediaType::video, false);
  EXPECT_TRUE(answers.empty()) << "the answer arrives later, on the main loop";
  driver().runUntilIdle();
  // One answer settles both waiting requests, so the refusal is heard twice, once per handler.
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::video), AuthorizationStatus::denied);
  EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 0u);
}

TEST_F(CaptureDeviceTest, DecidedStatusAnswersWithoutAsking) {
  struct Case {
    AuthorizationStatus status;
    bool granted;
  };
  const Case cases[] = {{AuthorizationStatus::authorized, true},
                        {AuthorizationStatus::denied, false},
                        {AuthorizationStatus::restricted, false}};
  for (const auto& c : cases) {
    CaptureDevice::setAuthorizationStatus(MediaType::video, c.status);
    // Starts empty for each case. An empty optional differs from false, so a handler that did not
    // run fails the comparison below even where a refusal is expected.
    std::optional<bool> answer;
    CaptureDevice::requestAccessForMediaTypeCompletionHandler(MediaType::video, [&](bool g) { answer = g; });
    EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 0u);
    driver().runUntilIdle();
    EXPECT_EQ(answer, c.granted);
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::video), c.status);
  }
}

}  // namespace
