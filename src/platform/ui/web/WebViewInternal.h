#pragma once

// The web view's own helpers, shared by its sources; nothing else includes this.
#include <string>

namespace ui {
class URL;
}  // namespace ui

namespace ui::web_view_internal {

bool isWebScheme(const std::string& scheme);

// A user or password in a page's address would go as credentials to whatever host the address names,
// so such an address is refused before anyone acts on it: the delegate, the application or the network.
// Said in the log when refused.
bool carriesCredentials(const URL& url);

}  // namespace ui::web_view_internal
