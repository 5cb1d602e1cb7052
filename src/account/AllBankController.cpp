/*
 * Dresses the page and starts its loading: viewDidLoad sets the bar, the back arrow and the
 * background, then withdrawBtn passes the view's bounds to the inherited loadPage. The path and
 * the success text went to the base class in the constructor. Both ways out, the arrow's butClick
 * and the finishFlow override, dismiss the page with animation.
 */
#include "account/AllBankController.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

void AllBankController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("自动投标");
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto back = backArrowItem(
      ui::BarButtonItem::targetAction(sharedFromThisAs<AllBankController>(), &AllBankController::butClick),
      ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
  view()->setBackgroundColor(ui::Color::rgb255(0xF5, 0xF0, 0xEC));
  withdrawBtn();
}

void AllBankController::withdrawBtn() {
  loadPage(view()->bounds(), ui::Color::whiteColor());
}

void AllBankController::butClick() {
  dismissViewControllerAnimatedCompletion(true);
}

void AllBankController::finishFlow() {
  dismissViewControllerAnimatedCompletion(true);
}
