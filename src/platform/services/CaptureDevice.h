#pragma once

#include <cstddef>
#include <functional>

namespace services {

enum class MediaType { video, audio };

// What the user allowed the application to do with a kind of capture device.
enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };

// The device's cameras and microphones and the user's permission to use them. This machine has no camera
// and no microphone, and says so: hasDeviceWithMediaType answers false until a test gives the device
// one. The permission question is put to the user but never answered by itself: a test answers it as
// the user would. Main thread only.
class CaptureDevice {
 public:
  // Whether the device has a capture device of that kind (the platform's default device exists).
  static bool hasDeviceWithMediaType(MediaType type);
  static AuthorizationStatus authorizationStatusForMediaType(MediaType type);
  // While nothing is decided the user is asked, and the handler hears the answer on the main loop once
  // the user gives it; a decided status answers on the main loop without asking again.
  static void requestAccessForMediaTypeCompletionHandler(MediaType type,
                                                         std::function<void(bool granted)> handler);

  // The stand-in's controls, for tests and the desktop host.
  static void setDeviceAvailable(MediaType type, bool available);
  static void setAuthorizationStatus(MediaType type, AuthorizationStatus status);
  // Questions put to the user and not yet answered.
  static std::size_t pendingAccessRequests(MediaType type);
  // The user answers the question: the status becomes authorised or denied and every waiting handler
  // hears the answer on the main loop.
  static void answerAccessRequests(MediaType type, bool granted);
  // No device, nothing decided, no question open (between tests).
  static void reset();
};

}  // namespace services
