#pragma once

// Inside the web engine's module only: WebKit's types are in this header.
#include <webkit/webkit.h>

#include "platform/net/HttpError.h"

namespace host {

// A failed load as the screens compare it: the client's own transport codes, as for headless pages, or
// the engine's word for a navigation its policy refused.
net::HttpError errorOf(const GError* error);

// What a redirect the page process refused ends with: the engine's own word for a refused navigation.
net::HttpError refusedRedirect();

}  // namespace host
