#pragma once

// Inside the web engine's module only: WebKit's types are in this header.
#include <webkit/webkit.h>

#include "platform/ui/web/WebView.h"

namespace host {

// The engine's kind of navigation as the web view's delegate is told it.
ui::WebViewNavigationType navigationTypeOf(WebKitNavigationType type);

// Plain http reaches only what the client itself may talk to in the clear: loopback hosts (the
// stand-in). Pages may lead to partners' pages anywhere over https.
bool mayLoad(const ui::URL& url);

}  // namespace host
