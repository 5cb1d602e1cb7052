#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace ui {
class ViewController;
}

// What the account screens share: the services path they ask, their palette, the flat red bar with the
// white back arrow, and the way every screen of the account centre is opened.
namespace AccountLook {

inline constexpr const char* kServicesPath = "/app/services";

ui::Color brandRed();   // #BF2E2E, amounts and the bar
ui::Color textColor();  // #272727
ui::Color boxBorder();  // #E6E6E6
ui::Color thinLine();   // #DCDCDC
ui::Color sandColor();  // #F5F0EC

// Titles the screen, gives its navigation bar the flat red look with "Arial-BoldMT" 18 titles and puts
// the "nav_back" arrow, tinted white, on the left; the arrow calls `back`.
void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back);

// Presents `screen` as the root of a new navigation controller, animated.
void presentInNavigation(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& screen);

// A figure and its unit ("%@元"): every character but the last in brand red, the last in #272727.
ui::AttributedString figureWithUnit(const std::string& figure, const std::string& unit);

}  // namespace AccountLook
