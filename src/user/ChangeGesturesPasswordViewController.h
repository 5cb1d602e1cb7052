#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/AlertView.h"
#include "user/GestureSetViewController.h"

// Sets a new pattern after the password check; its back item leaves the old pattern as it was.
class ChangeGesturesPasswordViewController : public GestureSetViewController, public ui::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "修改手势密码";
  static constexpr const char* kDone = "手势密码修改成功";

  static std::shared_ptr<ChangeGesturesPasswordViewController> create();

  void viewDidLoad() override;
  void initNavigationBar() override;
  void setSuccess() override;
  void backClick();
  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

 protected:
  ui::EdgeInsets gridInsets(double w, double h) const override;
  bool showsCaption() const override { return false; }
  std::string patternAccount() const override;
};
