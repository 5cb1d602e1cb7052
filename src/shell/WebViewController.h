#pragma once

#include "shell/WebFlowViewController.h"

// A money page presented in a navigation controller of its own; it always dismisses itself after the
// page's result.
class WebViewController : public WebFlowViewController {
 public:
  void clickedCloseItem() override;

 protected:
  void initNaviBar() override;
  void closeAfterResult() override { clickedCloseItem(); }
};
