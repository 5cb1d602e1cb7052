#pragma once

#include <memory>

#include "core/session/AppDefaultUtil.h"
#include "platform/base/Json.h"
#include "platform/services/PushService.h"
#include "platform/services/ShareService.h"
#include "platform/ui/controllers/Application.h"
#include "shell/AppDelegate.h"
#include "shell/GuideViewController.h"
#include "shell/ShellRouting.h"
#include "support/ShellFixture.h"

namespace support {

// A screen test of the whole application: ShellFixture's world with the outside services fresh, and
// `launch` starting an AppDelegate as the platform does; the hooks it installs go with the test.
class AppFixture : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    services::PushService::shared().reset();
    services::ShareService::shared().reset();
  }

  void TearDown() override {
    ShellRouting::installTabFrame = nullptr;
    ShellRouting::gotoInvestView = nullptr;
    GuideViewController::onFinish = nullptr;
    delegate_.reset();
    services::PushService::shared().reset();
    services::ShareService::shared().reset();
    ShellFixture::TearDown();
  }

  void launch(const Json& options = Json::object(), bool firstLaunch = false) {
    AppDefaultUtil::sharedInstance().setFirstLancher(!firstLaunch);
    delegate_ = std::make_shared<AppDelegate>();
    ASSERT_TRUE(ui::Application::shared().launchWithOptions(delegate_, options));
    driver().runUntilIdle();
  }

  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace support
