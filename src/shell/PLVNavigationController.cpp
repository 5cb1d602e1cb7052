/*
 * Wraps a root screen in a navigation stack and styles its bar when the view loads; unlike
 * applyNavigationLook, it sets no bar tint.
 */
#include "shell/PLVNavigationController.h"

#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"

std::shared_ptr<PLVNavigationController> PLVNavigationController::initWithRootViewController(
    std::shared_ptr<ui::ViewController> root) {
  auto controller = ui::ViewController::make<PLVNavigationController>();
  // The root is the stack's only entry, so nothing lies beneath it to pop to.
  controller->setViewControllers({std::move(root)});
  return controller;
}

void PLVNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  auto bar = navigationBar();
  bar->setTranslucent(false);
  bar->setBarStyle(ui::BarStyle::black);
  bar->setTitleTextAttributes({ui::Font::systemFontOfSize(19), ui::Color::whiteColor(), std::nullopt});
}
