#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/AttributedString.h"

namespace ui {
class ViewController;
class View;
}  // namespace ui

// What the coin, VIP, credit and referral pages share: the services path, the account palette, the red
// bar with its white back arrow and the figures drawn "%@币" or "%@元".
namespace MemberLook {

inline constexpr const char* kServicesPath = "/app/services";
inline constexpr const char* kLoginFirst = "请登录!";

ui::Color brandRed();   // #BF2E2E
ui::Color textColor();  // #272727
ui::Color sandColor();  // #F5F0EC
ui::Color boxBorder();  // #E6E6E6
ui::Color thinLine();   // #DCDCDC

// Titles the screen and gives its navigation bar the flat red look with white "Arial-BoldMT" 18 titles;
// the white "nav_back" arrow on the left calls `back`.
void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back);

// `value` followed by `unit`: every character of the value in brand red, the unit in #272727.
ui::AttributedString figure(const std::string& value, const std::string& unit);

// The user id requests carry: the current user record's.
std::string currentUserId();

}  // namespace MemberLook
