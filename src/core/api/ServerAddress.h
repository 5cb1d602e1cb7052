#pragma once

#include <string>
#include <string_view>

// Addresses the server sends for images and pages: an absolute http or https address is used as it
// is; a server path is joined to the API base address only when it starts with "/" and holds no
// "@", "\" or "//", so no server text can point the client at another host. Anything else gives
// the empty text: nothing is loaded.
std::string absoluteServerAddress(std::string_view text);
