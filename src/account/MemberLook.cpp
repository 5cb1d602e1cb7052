/*
 * Supplies the shared colours, navigation bar and two-coloured figures of the member pages, along
 * with the user id for their requests.
 */
#include "account/MemberLook.h"

#include "core/session/UserInfo.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "user/UserScreenKit.h"

namespace MemberLook {

ui::Color brandRed() {
  return ui::Color::rgb255(0xBF, 0x2E, 0x2E);
}

ui::Color textColor() {
  return ui::Color::rgb255(0x27, 0x27, 0x27);
}

ui::Color sandColor() {
  return ui::Color::rgb255(0xF5, 0xF0, 0xEC);
}

ui::Color boxBorder() {
  return ui::Color::rgb255(0xE6, 0xE6, 0xE6);
}

ui::Color thinLine() {
  return ui::Color::rgb255(0xDC, 0xDC, 0xDC);
}

void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back) {
  screen.setTitle(title);
  // A screen outside a navigation controller has no bar to paint, but still gets its title and
  // back item.
  if (auto navigation = screen.navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18),
                        /*flat=*/true);
  }
  screen.navigationItem()->setLeftBarButtonItem(
      UserScreenKit::backItem([back = std::move(back)](ui::BarButtonItem&) {
        // An empty callback is allowed; the arrow then does nothing.
        if (back) back();
      }));
}

ui::AttributedString figure(const std::string& value, const std::string& unit) {
  ui::AttributedString text(value + unit);
  // Ranges count UTF-16 units, not bytes. For "12" and "币" the value covers 0 to 2 and the unit
  // has length 1, although it takes three bytes in UTF-8.
  const std::size_t valueLength = ui::utf16Length(value);
  text.addColor(brandRed(), ui::Range{0, valueLength});
  text.addColor(textColor(), ui::Range{valueLength, ui::utf16Length(unit)});
  return text;
}

std::string currentUserId() {
  return UserInfoHolder::userInfo()->userId();
}

}  // namespace MemberLook
