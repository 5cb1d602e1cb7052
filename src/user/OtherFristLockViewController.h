#pragma once

#include <memory>

#include "user/GestureSetViewController.h"

// Sets the first pattern and then starts a fresh frame in place of everything on screen.
class OtherFristLockViewController : public GestureSetViewController {
 public:
  static constexpr const char* kTitle = "设置手势密码";

  static std::shared_ptr<OtherFristLockViewController> create();

  void initNavigationBar() override;
  void setSuccess() override;
};
