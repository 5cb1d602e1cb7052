#pragma once

#include <memory>

#include "user/OpenLockViewController.h"

// The unlock screen's twin for a lock that is the window's only content: it leaves by starting a fresh
// frame instead of closing, and its skip also forgets the remembered plain password.
class GestureLockViewController : public OpenLockViewController {
 public:
  static std::shared_ptr<GestureLockViewController> create();

  void loginSuccess() override;
  void otherBtnClick() override;
};
