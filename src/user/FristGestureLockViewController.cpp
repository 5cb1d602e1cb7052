/*
 * Gives the inherited pattern flow a bar without a working back button and an ending that closes
 * the whole presentation.
 */
#include "user/FristGestureLockViewController.h"

#include "platform/ui/controllers/NavigationController.h"

std::shared_ptr<FristGestureLockViewController> FristGestureLockViewController::create() {
  return ui::ViewController::make<FristGestureLockViewController>();
}

void FristGestureLockViewController::initNavigationBar() {
  applyBar(kTitle);
  // An item that does nothing takes the back button's place.
  navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::initWithTitleStyleTargetAction("", ui::BarButtonItem::Style::bordered, {}));
}

void FristGestureLockViewController::setSuccess() {
  // Dismissal goes through the stack's first controller; without a stack, or with an empty one,
  // the screen dismisses itself.
  auto navigation = navigationController();
  auto first = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front()
                                                                    : shared_from_this();
  first->dismissViewController(true);
}
