/*
 * Turns the GLib error of a failed load into the client's own error. An error code means something
 * only within its domain, so each test looks at the domain first. Cancellation and policy refusals
 * are settled before the transport codes, and what matches nothing ends as unknown with its
 * message kept.
 */
#include "platform/host/web/LoadErrors.h"

#include <string>

#include "platform/ui/web/WebView.h"

namespace host {

namespace {

net::HttpError policyError(int code, const char* detail) {
  return net::HttpError{ui::WebView::kWebKitErrorDomain, code, "帧框加载已中断", detail ? detail : ""};
}

}  // namespace

net::HttpError refusedRedirect() {
  // The same domain and code as the engine's own refusal, so both compare alike; only the detail
  // tells them apart.
  return policyError(WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
                     "a redirect to an address with a user or password");
}

net::HttpError errorOf(const GError* error) {
  if (!error) return net::HttpErrors::transport(-1, "load failed");
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
    return net::HttpErrors::cancelled();
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    return policyError(error->code, error->message);
  }
  // The screens tell failures apart by the client's own transport codes, as they do for headless pages.
  const std::string detail = error->message ? error->message : "";
  if (error->domain == G_RESOLVER_ERROR) return net::HttpErrors::transport(net::kCannotFindHost, detail);
  if (error->domain == G_TLS_ERROR) return net::HttpErrors::transport(net::kSecureConnectionFailed, detail);
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) {
    return net::HttpErrors::transport(net::kUnsupportedUrl, detail);
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_TIMED_OUT:
        return net::HttpErrors::timedOut();
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return net::HttpErrors::transport(net::kCannotConnect, detail);
      // GLib gives G_IO_ERROR_CONNECTION_CLOSED this same value, so a second case label for it
      // would not compile.
      case G_IO_ERROR_BROKEN_PIPE:  // the connection closed
        return net::HttpErrors::transport(net::kConnectionLost, detail);
      default:
        // Other I/O codes leave the switch for the unknown error below.
        break;
    }
  }
  return net::HttpErrors::transport(net::kUnknown, detail);
}

}  // namespace host
