/*
 * Replaces two exits of the inherited unlock screen: the one after success and the skip button's.
 */
#include "user/GestureLockViewController.h"

std::shared_ptr<GestureLockViewController> GestureLockViewController::create() {
  return ui::ViewController::make<GestureLockViewController>();
}

void GestureLockViewController::loginSuccess() {
  installFreshFrame();
}

void GestureLockViewController::otherBtnClick() {
  endSession(/*forgetPlainPassword=*/true);
}
