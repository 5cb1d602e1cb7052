#pragma once

#include <string>

#include "shell/WebFlowViewController.h"

// A money page pushed onto the caller's navigation stack. After the page's result it leaves by its
// closing mode.
class PushWebViewController : public WebFlowViewController {
 public:
  // The closing modes.
  static constexpr const char* kTypeAccountFrame = "1";
  static constexpr const char* kTypePop = "2";
  static constexpr const char* kTypeInvestFrame = "3";
  // Time the result's message stays before the frame is replaced.
  static constexpr double kFrameDelay = 1.5;

  void setType(std::optional<std::string> type) { type_ = std::move(type); }
  const std::optional<std::string>& type() const { return type_; }

  void clickedCloseItem() override;
  // A new tab bar frame on the account tab.
  static void startAnim();
  // The investment tab, as the application delegate reaches it.
  static void startAnim1();

 protected:
  void initNaviBar() override;
  void closeAfterResult() override;

 private:
  std::optional<std::string> type_;
};
