/*
 * Checks the page shown after a registration: its greeting and account line, the button that opens
 * the escrow web page, and the two ways out. Each test presents the page in a navigation
 * controller, so one button pushes onto that stack, another replaces the window's root, and the
 * back item closes the stack.
 */
#include "user/registerSuccessViewController.h"

#include <gtest/gtest.h>

#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "shell/PushWebViewController.h"
#include "shell/RootTabBarViewController.h"
#include "user/UserScreenFixture.h"

namespace {

class registerSuccessViewControllerTest : public support::UserScreenFixture {
 protected:
  // The login name is stored before the page is made, since the account line shows the stored
  // name.
  std::shared_ptr<registerSuccessViewController> open() {
    defaults().setDefaultAccount("13900000001");
    auto page = registerSuccessViewController::create();
    page->setPhoneNumber("13900000001");
    return present(page);
  }
};

TEST_F(registerSuccessViewControllerTest, GreetsAndShowsTheStoredLoginName) {
  auto page = open();
  EXPECT_TRUE(driver().showsText(registerSuccessViewController::kGreeting));
  EXPECT_TRUE(page->greetingLabel()->isFlashing());
  EXPECT_TRUE(driver().showsText("您的登录账号为: 13900000001"));
  const auto line = page->accountLabel()->attributedText();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->attributesAt(0).color, ui::Color::rgb255(166, 166, 166));
  // Index 9 is the first digit of the number: the label before it takes seven characters, a colon
  // and a space, which are indexes 0 to 8.
  EXPECT_EQ(line->attributesAt(9).color, ui::Color::rgb255(128, 128, 128));
  // Showing the page does not log the user in.
  EXPECT_TRUE(ZHttpService::isNotLogin());
}

TEST_F(registerSuccessViewControllerTest, OpenNowPushesTheEscrowPageWithTheAccountClosing) {
  // Set before the page opens because the id ends up in the escrow address.
  defaults().setDefaultUserId("10087");
  open();
  ASSERT_TRUE(driver().tap(registerSuccessViewController::kOpenTitle));
  auto web = std::dynamic_pointer_cast<PushWebViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(web);
  // Until the page names itself.
  EXPECT_EQ(web->title(), registerSuccessViewController::kTitle);
  driver().runUntilIdle();
  EXPECT_EQ(web->type(), PushWebViewController::kTypeAccountFrame);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // address begins with this prefix.
  EXPECT_EQ(web->url().rfind(base::BuildSettings::current().apiBaseAddress + "/front/account/createAcct", 0),
            0u)
      << web->url();
  EXPECT_NE(web->url().find("id=10087"), std::string::npos) << web->url();
}

TEST_F(registerSuccessViewControllerTest, LaterStartsAFrameOnTheAccountTabAndBackClosesTheStack) {
  open();
  ASSERT_TRUE(driver().tap(registerSuccessViewController::kLaterTitle));
  driver().runUntilIdle();
  // The fixture's frame hook has replaced the window's root by now, so the tab bar is read from
  // the window and not from the presenter.
  auto tabBar = std::dynamic_pointer_cast<RootTabBarViewController>(window_->rootViewController());
  ASSERT_TRUE(tabBar);
  EXPECT_EQ(tabBar->selectedIndex(), 2);

  open();
  tapBackItem();
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);
}

}  // namespace
