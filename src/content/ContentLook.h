#pragma once

#include <functional>
#include <string>

#include "platform/ui/graphics/Color.h"

namespace ui {
class ViewController;
}

// What the news and help screens share: the services path they ask, their pale sand background and
// the flat red bar with a white title and a white back arrow.
namespace ContentLook {

inline constexpr const char* kServicesPath = "/app/services";

ui::Color sandColor();  // #F5F0EC
ui::Color brandRed();   // #BF2E2E

// Titles the screen, gives its navigation bar the flat red look with "Arial-BoldMT" 18 titles and puts
// the "nav_back" arrow, tinted white, on the left; the arrow calls `back`.
void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back);

// Presents the site's page at `address` under `titleName` in a navigation controller of its own; an
// empty address (one the checked join refused) opens nothing.
void presentPage(ui::ViewController& presenter, const std::string& titleName, const std::string& address);

}  // namespace ContentLook
