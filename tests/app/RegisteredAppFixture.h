#pragma once

#include "app/Program.h"
#include "platform/ui/web/URLCache.h"
#include "support/AppFixture.h"

namespace support {

// The whole application as the program starts it: every screen registered with the frame, launched.
class RegisteredAppFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    registerScreens();
    launch();
  }

  void TearDown() override {
    ui::URLCache::shared().removeAllCachedResponses();
    AppFixture::TearDown();
  }
};

}  // namespace support
