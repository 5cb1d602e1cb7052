/*
 * Gives the account screens their colours, bar and way of opening, built on the ui classes and
 * applySecondaryBar, and keeps no state.
 */
#include "account/AccountLook.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "shell/NavigationLook.h"

namespace AccountLook {

ui::Color brandRed() {
  return ui::Color::rgb255(0xBF, 0x2E, 0x2E);
}

ui::Color textColor() {
  return ui::Color::rgb255(0x27, 0x27, 0x27);
}

ui::Color boxBorder() {
  return ui::Color::rgb255(0xE6, 0xE6, 0xE6);
}

ui::Color thinLine() {
  return ui::Color::rgb255(0xDC, 0xDC, 0xDC);
}

ui::Color sandColor() {
  return ui::Color::rgb255(0xF5, 0xF0, 0xEC);
}

void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back) {
  applySecondaryBar(screen, title, std::move(back));
}

void presentInNavigation(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& screen) {
  // A null screen presents nothing, so no empty navigation controller appears.
  if (!screen) return;
  presenter.presentViewControllerAnimatedCompletion(
      ui::NavigationController::initWithRootViewController(screen), true);
}

ui::AttributedString figureWithUnit(const std::string& figure, const std::string& unit) {
  ui::AttributedString text(figure + unit);
  const std::size_t length = text.length();
  // Ranges count UTF-16 units, not the bytes of the std::string. For "12.50" and "元" the length is
  // 6 and the unit 1, so red covers {0, 5} and the text colour {5, 1}; a longer unit is coloured
  // whole.
  const std::size_t unitLength = ui::utf16Length(unit);
  text.addColor(brandRed(), {0, length - unitLength});
  text.addColor(textColor(), {length - unitLength, unitLength});
  return text;
}

}  // namespace AccountLook
