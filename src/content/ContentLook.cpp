/*
 * Gives the screens of this directory one look and one way to open a page. applyBar changes both
 * the screen it is handed and the navigation bar around that screen, while presentPage wraps a new
 * AdViewController in its own navigation controller.
 */
#include "content/ContentLook.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/AdViewController.h"
#include "shell/NavigationLook.h"

namespace ContentLook {

ui::Color sandColor() {
  return ui::Color::rgb255(245, 240, 236);
}

ui::Color brandRed() {
  return ui::Color::rgb255(191, 46, 46);
}

void applyBar(ui::ViewController& screen, const std::string& title, std::function<void()> back) {
  screen.setTitle(title);
  // Without a navigation controller the title and arrow are still set; only the bar's look is
  // skipped.
  if (auto navigation = screen.navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18),
                        /*flat=*/true);
  }
  auto item = backArrowItem([back = std::move(back)](ui::BarButtonItem&) {
    // An empty `back` makes the arrow do nothing; calling it unchecked would throw
    // std::bad_function_call.
    if (back) back();
  });
  screen.navigationItem()->setLeftBarButtonItem(item);
}

void presentPage(ui::ViewController& presenter, const std::string& titleName, const std::string& address) {
  if (address.empty()) return;
  auto page = ui::ViewController::make<AdViewController>();
  page->setTitleName(titleName);
  page->setUrl(address);
  presenter.presentViewControllerAnimatedCompletion(
      ui::NavigationController::initWithRootViewController(page), true);
}

}  // namespace ContentLook
