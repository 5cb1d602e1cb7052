#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"

// Base of the screens built in code: the shared navigation look and a back button that pops.
class PLVTabBarViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Made on first read.
  std::shared_ptr<ui::Button> leftButton();
  std::shared_ptr<ui::Button> rightButton() const { return rightButton_; }
  void setRightButton(std::shared_ptr<ui::Button> button) { rightButton_ = std::move(button); }

  void handleLeftButtonAction(ui::Button& sender);

 private:
  std::shared_ptr<ui::Button> leftButton_;
  std::shared_ptr<ui::Button> rightButton_;
};
