#pragma once

#include <memory>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "shell/PLVViewController.h"

// The notice that the service is under maintenance: when it is expected back and a call to the service
// hotline. Sizes scale from a 320 × 568 design to the screen.
class SystemMaintenanceViewController : public PLVViewController {
 public:
  static constexpr const char* kTitle = "系统维护中";
  static constexpr const char* kHeadline = "系统维护中...";
  static constexpr const char* kCaption = "预计可访问时间";
  static constexpr const char* kExpectedTime = "19:45";
  static constexpr const char* kHotlinePrefix = "详情请拨打热线：";

  static std::shared_ptr<SystemMaintenanceViewController> create();

  void viewDidLoad() override;
  void initNavigation();
  void initView();
  void handlePhoneButtonAction(ui::Button& sender);

  const std::shared_ptr<ui::ImageView>& illustration() const { return illustration_; }
  const std::shared_ptr<ui::Label>& headlineLabel() const { return headlineLabel_; }
  const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<ui::Button>& timeButton() const { return timeButton_; }
  const std::shared_ptr<ui::Button>& phoneButton() const { return phoneButton_; }

 private:
  std::shared_ptr<ui::ImageView> illustration_;
  std::shared_ptr<ui::Label> headlineLabel_;
  std::shared_ptr<ui::Label> captionLabel_;
  std::shared_ptr<ui::Button> timeButton_;
  std::shared_ptr<ui::Button> phoneButton_;
};
