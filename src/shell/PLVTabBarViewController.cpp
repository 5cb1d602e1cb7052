#include "shell/PLVTabBarViewController.h"

#include "core/widgets/PictureButtonLabels.h"
#include "core/widgets/UIImageExtension.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

void PLVTabBarViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setEdgesForExtendedLayout(ui::RectEdge::none);
  // A screen loads its view only when it is about to show, so it is inside its stack by now; a screen
  // shown on its own simply has no bar to style.
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
}

void PLVTabBarViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(leftButton()));
}

std::shared_ptr<ui::Button> PLVTabBarViewController::leftButton() {
  if (!leftButton_) {
    leftButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
    leftButton_->setFrame(ui::Rect(0, 0, 44, 44));
    leftButton_->setImageForState(UIImageExtension::imageWithName("back"), ui::ControlState::normal);
    leftButton_->setAccessibilityLabel(PictureButtonLabels::kBack);
    leftButton_->setAccessibilityTraits(ui::AccessibilityTrait::button | ui::AccessibilityTrait::backButton);
    // Pulls the arrow towards the screen edge, where the platform's own back arrow sits.
    leftButton_->setImageEdgeInsets({0, -ui::Screen::main().bounds().size.width / 8, 0, 0});
    auto self = sharedFromThisAs<PLVTabBarViewController>();
    leftButton_->addTarget(self, &PLVTabBarViewController::handleLeftButtonAction,
                           ui::ControlEvents::touchUpInside);
  }
  return leftButton_;
}

void PLVTabBarViewController::handleLeftButtonAction(ui::Button&) {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
