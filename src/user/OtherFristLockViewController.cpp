/*
 * Builds the tab bar frame once the first pattern is set and makes it the root of the key window.
 * The screen itself offers no way back.
 */
#include "user/OtherFristLockViewController.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "shell/RootTabBarViewController.h"
#include "user/OpenLockViewController.h"

std::shared_ptr<OtherFristLockViewController> OtherFristLockViewController::create() {
  return ui::ViewController::make<OtherFristLockViewController>();
}

void OtherFristLockViewController::initNavigationBar() {
  applyBar(kTitle);
  // An empty item without an action stands in the back button's place.
  navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::initWithTitleStyleTargetAction("", ui::BarButtonItem::Style::bordered, {}));
}

void OtherFristLockViewController::setSuccess() {
  // Replacing the root can release the screens on show, this one among them, so it is held until
  // the method returns.
  auto protector = shared_from_this();
  auto& application = ui::Application::shared();
  application.setStatusBarStyle(ui::Application::StatusBarStyle::lightContent);
  application.setStatusBarHidden(false);
  auto navigation = ui::NavigationController::initWithRootViewController(RootTabBarViewController::create());
  base::NotificationCenter::defaultCenter().post(OpenLockViewController::kUpdateNotification);
  navigation->setNavigationBarHidden(true);
  if (auto window = application.keyWindow()) window->setRootViewController(navigation);
}
