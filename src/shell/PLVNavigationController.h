#pragma once

#include <memory>

#include "platform/ui/controllers/NavigationController.h"

// The navigation controller that wraps the tab frame at launch: a dark bar with white titles.
class PLVNavigationController : public ui::NavigationController {
 public:
  static std::shared_ptr<PLVNavigationController> initWithRootViewController(
      std::shared_ptr<ui::ViewController> root);

  void viewDidLoad() override;
};
