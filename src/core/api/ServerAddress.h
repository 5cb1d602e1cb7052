#pragma once

#include <string>
#include <string_view>

// Addresses the server sends for images and pages: an absolute http or https address is used as it
// is, unless its host part carries a user or password ("@") or a "\"; a server path is joined to the
// API base address only when it starts with "/" and holds no "@", "\" or "//", so no server text can
// point the client at another host or hand it credentials. Anything else gives the empty text:
// nothing is loaded.
std::string absoluteServerAddress(std::string_view text);
