/*
 * Translates the engine's navigation kinds for the web view's delegate and decides by scheme, and
 * for plain http by host, whether an address may load.
 */
#include "platform/host/web/NavigationPolicy.h"

#include "platform/base/BuildSettings.h"

namespace host {

ui::WebViewNavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return ui::WebViewNavigationType::linkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return ui::WebViewNavigationType::formSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return ui::WebViewNavigationType::backForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return ui::WebViewNavigationType::reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return ui::WebViewNavigationType::formResubmitted;
    // Also takes any kind a newer engine may add.
    default:
      return ui::WebViewNavigationType::other;
  }
}

bool mayLoad(const ui::URL& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "https" || scheme == "about") return true;
  if (scheme != "http") return false;
  // Only scheme and host are put to the build's settings, so the path and query play no part.
  return base::BuildSettings::isAllowedBaseAddress("http://" + url.host());
}

}  // namespace host
