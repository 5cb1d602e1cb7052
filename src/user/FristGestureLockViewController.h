#pragma once

#include <memory>

#include "user/GestureSetViewController.h"

// Sets the first pattern; once it is stored the whole presented stack closes. It offers no way back:
// the pattern must be completed.
class FristGestureLockViewController : public GestureSetViewController {
 public:
  static constexpr const char* kTitle = "设置手势密码";

  static std::shared_ptr<FristGestureLockViewController> create();

  void initNavigationBar() override;
  void setSuccess() override;
};
