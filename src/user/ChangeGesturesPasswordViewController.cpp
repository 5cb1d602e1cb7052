/*
 * Adapts the inherited draw-twice flow to changing an existing pattern. The base class checks and
 * stores the drawings; this class supplies the grid, the account and the ways out. Success shows
 * an alert whose button dismisses the screen, while the back item pops it.
 */
#include "user/ChangeGesturesPasswordViewController.h"

#include "core/session/AppDefaultUtil.h"
#include "platform/ui/controllers/NavigationController.h"
#include "user/UserScreenKit.h"

std::shared_ptr<ChangeGesturesPasswordViewController> ChangeGesturesPasswordViewController::create() {
  return ui::ViewController::make<ChangeGesturesPasswordViewController>();
}

void ChangeGesturesPasswordViewController::viewDidLoad() {
  // Skips GestureSetViewController::viewDidLoad() on purpose: it runs the same three steps, so
  // calling it as well would build the views twice.
  ui::ViewController::viewDidLoad();
  initView();
  initNavigationBar();
  initData();
}

void ChangeGesturesPasswordViewController::initNavigationBar() {
  applyBar(kTitle);
  // A strong pointer in the handler would form a cycle through the navigation item and keep the
  // screen alive.
  std::weak_ptr<ChangeGesturesPasswordViewController> weak =
      sharedFromThisAs<ChangeGesturesPasswordViewController>();
  auto back = UserScreenKit::backItem(
      [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->backClick();
      },
      1);
  back->setStyle(ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
}

ui::EdgeInsets ChangeGesturesPasswordViewController::gridInsets(double w, double h) const {
  // A 320 by 568 view gives 294, 48, 60 and 48.
  return {h / 2 + 10, 0.15 * w, 60, 0.15 * w};
}

std::string ChangeGesturesPasswordViewController::patternAccount() const {
  return AppDefaultUtil::sharedInstance().getDefaultAccount().value_or(std::string());
}

void ChangeGesturesPasswordViewController::setSuccess() {
  ui::AlertView::create("提示", kDone, sharedFromThisAs<ChangeGesturesPasswordViewController>(), "确定")
      ->show();
}

void ChangeGesturesPasswordViewController::backClick() {
  // Popping may release the stack's hold on this screen, so it is kept alive until the call
  // returns.
  auto protector = shared_from_this();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChangeGesturesPasswordViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Index 0 is "确定", the alert's only button.
  if (buttonIndex == 0) dismissViewController(true);
}
