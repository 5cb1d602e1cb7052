/*
 * Keeps one process-wide record per media type: whether a device exists, what the user decided and
 * which handlers still wait for that decision. A request made before the decision waits in its
 * record until answerAccessRequests; a later one is answered from the stored status. Both answers
 * are posted to the main run loop instead of being called directly.
 */
#include "platform/services/CaptureDevice.h"

#include <utility>
#include <vector>

#include "platform/base/RunLoop.h"

namespace services {

namespace {

struct Kind {
  bool available = false;
  AuthorizationStatus status = AuthorizationStatus::notDetermined;
  std::vector<std::function<void(bool)>> waiting;
};

struct Devices {
  Kind video;
  Kind audio;
  Kind& of(MediaType type) { return type == MediaType::video ? video : audio; }
};

Devices& devices() {
  static Devices d;
  return d;
}

void answerLater(std::function<void(bool)> handler, bool granted) {
  if (!handler) return;
  base::RunLoop::main().post([handler = std::move(handler), granted] { handler(granted); });
}

}  // namespace

bool CaptureDevice::hasDeviceWithMediaType(MediaType type) {
  return devices().of(type).available;
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType type) {
  return devices().of(type).status;
}

void CaptureDevice::requestAccessForMediaTypeCompletionHandler(MediaType type,
                                                               std::function<void(bool granted)> handler) {
  Kind& kind = devices().of(type);
  if (kind.status == AuthorizationStatus::notDetermined) {
    kind.waiting.push_back(std::move(handler));
    return;
  }
  // Restricted and denied both answer false here.
  answerLater(std::move(handler), kind.status == AuthorizationStatus::authorized);
}

void CaptureDevice::setDeviceAvailable(MediaType type, bool available) {
  devices().of(type).available = available;
}

void CaptureDevice::setAuthorizationStatus(MediaType type, AuthorizationStatus status) {
  devices().of(type).status = status;
}

std::size_t CaptureDevice::pendingAccessRequests(MediaType type) {
  return devices().of(type).waiting.size();
}

void CaptureDevice::answerAccessRequests(MediaType type, bool granted) {
  Kind& kind = devices().of(type);
  // The status changes before the handlers are posted, so one that reads it, as the camera
  // screen's refresh does, finds the new answer.
  kind.status = granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
  // Taking the list out leaves it empty, so a second answer does not call the same handlers again.
  auto waiting = std::exchange(kind.waiting, {});
  for (auto& handler : waiting) answerLater(std::move(handler), granted);
}

void CaptureDevice::reset() {
  // Handlers still waiting are dropped without being called.
  devices() = Devices();
}

}  // namespace services
