#pragma once

#include "platform/ui/controllers/ViewController.h"

// A blank white screen; no flow installs it.
class SeletedViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
};
