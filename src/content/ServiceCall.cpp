/*
 * Sends one GET through a client of its own and turns the client's three callbacks into the
 * matching handler. Whichever callback comes first goes through take, which marks the call
 * finished; later ones stop at the finished_ check.
 */
#include "content/ServiceCall.h"

#include "content/ContentLook.h"
#include "core/api/NetWorkClient.h"

std::shared_ptr<ServiceCall> ServiceCall::send(const Params& parameters, Handlers handlers) {
  auto call = std::shared_ptr<ServiceCall>(new ServiceCall(std::move(handlers)));
  call->client_ = NetWorkClient::create();
  // The delegate must be in place before the request, since the send itself may report back.
  call->client_->setDelegate(call);
  // An unreachable network is reported from inside the send, so the caller may not hold the call yet:
  // the handlers must not rely on the caller's member being set.
  call->client_->requestGetWithParameters(ContentLook::kServicesPath, parameters);
  return call;
}

ServiceCall::~ServiceCall() {
  // A finished call has nothing left to cancel.
  if (client_ && !finished_) client_->cancel();
}

ServiceCall::Handlers ServiceCall::take() {
  finished_ = true;
  // Moving the handlers out frees what they captured once the outcome is handled, even if the
  // owner keeps the call.
  return std::exchange(handlers_, {});
}

void ServiceCall::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                  const std::shared_ptr<net::Task>&,
                                                                  const Json& object) {
  if (finished_) return;
  // The handler may drop the owner's last pointer to this call.
  auto protector = shared_from_this();
  auto handlers = take();
  if (handlers.answered) handlers.answered(object);
}

void ServiceCall::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                              const std::shared_ptr<net::Task>&,
                                                              const net::HttpError&) {
  if (finished_) return;
  auto protector = shared_from_this();
  auto handlers = take();
  if (handlers.failed) handlers.failed();
}

void ServiceCall::networkError() {
  if (finished_) return;
  auto protector = shared_from_this();
  auto handlers = take();
  if (handlers.unreachable) handlers.unreachable();
}
