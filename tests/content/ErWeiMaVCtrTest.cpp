/*
 * Covers the redemption code screen from two sides. One fixture presents the page directly with a
 * tubId and checks request 185, the title, the image and its address. The other launches the app
 * and follows links into it, which must lead to the code for a logged-in user, to the login for
 * anyone else, and nowhere when the id is malformed.
 */
#include "content/ErWeiMaVCtr.h"

#include <gtest/gtest.h>

#include "content/ContentScreens.h"
#include "content/MessageFixture.h"
#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/web/URLRequest.h"
#include "shell/AppDelegate.h"
#include "support/AppFixture.h"

namespace {

class ErWeiMaVCtrTest : public support::MessageFixture {
 protected:
  // The login and the tubId come before presenting because request 185 carries both. A second call
  // in one test needs the first page dismissed beforehand.
  void open(const std::string& tubId) {
    logInAs("10086");
    page_ = ErWeiMaVCtr::create();
    page_->setTubId(tubId);
    present(page_);
    ASSERT_TRUE(waitForRequests("185"));
  }

  // open() passes the page on through this member, since ASSERT_TRUE can only be used in a
  // function that returns void.
  std::shared_ptr<ErWeiMaVCtr> page_;
};

TEST_F(ErWeiMaVCtrTest, TheCodeOfTheLoggedInUserShowsUnderItsTitle) {
  open("21");
  EXPECT_EQ(asked("185", "tubId"), std::vector<std::string>{"21"});
  EXPECT_EQ(asked("185", "userId"), std::vector<std::string>{"10086"});
  EXPECT_EQ(page_->title(), "咖啡兑换");
  EXPECT_TRUE(driver().showsText("福利兑换码"));
  EXPECT_TRUE(driver().showsText("注意:请与商户咨询兑换规则"));
  EXPECT_EQ(page_->codeAddress(), base::BuildSettings::current().apiBaseAddress + "/images?uuid=QR21abc");
  // The picture arrives separately from the answer, so its frame and the snapshot are taken only
  // once it is there.
  ASSERT_TRUE(runUntil([&] { return page_->codeImage()->image() != nullptr; }));
  const auto frame = page_->codeImage()->frame();
  EXPECT_EQ(frame.width(), frame.height());
  expectPicture("redemption_code");
}

TEST_F(ErWeiMaVCtrTest, AnswersWithoutATitleOrRefusedOnes) {
  // The answer for 23 has no title, which must leave the title empty without holding back the
  // content.
  open("23");
  EXPECT_EQ(page_->title(), "");
  EXPECT_TRUE(driver().showsText("福利兑换码")) << "the content stands all the same";
  presenter_->dismissViewController(false);
  driver().runUntilIdle();

  // A refusal builds no content, so neither the caption nor the image view may exist.
  open("99");
  EXPECT_EQ(lastMessage(), "兑换码不存在");
  EXPECT_FALSE(driver().showsText("福利兑换码"));
  EXPECT_FALSE(page_->codeImage());
}

TEST_F(ErWeiMaVCtrTest, TheCodeStaysAValueOfTheAddressOnTheApiHost) {
  const std::string base = base::BuildSettings::current().apiBaseAddress;
  struct Case {
    const char* code;
    std::string want;
  };
  // The code is percent-encoded as a whole, so its slashes, question mark and ampersand stay
  // inside the uuid value and cannot start a path or another parameter. An empty code gives no
  // address at all, not one with an empty uuid.
  const Case cases[] = {
      {"QR21abc", base + "/images?uuid=QR21abc"},
      {"a/../x?y=1&z", base + "/images?uuid=a%2F..%2Fx%3Fy%3D1%26z"},
      {"@evil.example", base + "/images?uuid=%40evil.example"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErWeiMaVCtr::imageAddressOf(c.code), c.want) << c.code;
}

class RedemptionLinkTest : public support::AppFixture {
 protected:
  // Hands the link over as another application would. The call must report true for malformed
  // links too, so its result does not tell whether a page opened; presentedRoot does.
  void follow(const std::string& link) {
    auto url = ui::URL::URLWithString(link);
    ASSERT_TRUE(url);
    EXPECT_TRUE(ui::Application::shared().openURLFromApplication(*url, "com.example.scanner"));
    driver().runUntilIdle();
  }
  // The root of what the window's root screen presents, at the top of the presented chain.
  static std::shared_ptr<ui::ViewController> presentedRoot() {
    auto window = ui::Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    auto presented = window->rootViewController()->presentedViewController();
    // Null means that nothing is presented, which is what the malformed links are checked against.
    // A topmost screen that is not a navigation controller gives null as well.
    if (!presented) return nullptr;
    while (presented->presentedViewController()) presented = presented->presentedViewController();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presented);
    return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front()
                                                                : nullptr;
  }
  void TearDown() override {
    // Cleared here and not at the end of the test body, so that it also happens when an ASSERT
    // ends the test early.
    UserInfoHolder::setUserInfo(nullptr);
    AppFixture::TearDown();
  }
};

TEST_F(RedemptionLinkTest, ALinkOpensTheCodeForTheLoggedInUserOrTheLogin) {
  launch();
  registerContentScreens();
  // Nobody is logged in at this point, so the link must stop at the login and send no request.
  follow("zuvodozude://quendaldaiiosQrCode$$2155555");
  auto root = presentedRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->title(), ScreenFactory::nameOf(ScreenFactory::Screen::login));
  EXPECT_EQ(server_->requestsWithOpt("185").size(), 0u);
  // The login has to go first, or presentedRoot could find it again after the second link.
  root->navigationController()->dismissViewControllerAnimatedCompletion(false);
  driver().runUntilIdle();

  logIn("10086");
  auto record = std::make_shared<UserInfo>();
  record->setUserId("10086");
  UserInfoHolder::setUserInfo(record);
  follow("zuvodozude://quendaldaiiosQrCode$$2155555");
  auto page = std::dynamic_pointer_cast<ErWeiMaVCtr>(presentedRoot());
  ASSERT_TRUE(page);
  // The digits after the dollar signs are split after the second one: 2155555 gives tubId 21 and
  // userId 55555.
  EXPECT_EQ(page->tubId(), "21");
  EXPECT_EQ(page->userId(), "55555");
  EXPECT_EQ(page->typeId(), "1");
  ASSERT_TRUE(runUntil([&] { return !server_->requestsWithOpt("185").empty(); }));
  driver().runUntilIdle();
  const auto request = server_->requestsWithOpt("185").front();
  EXPECT_EQ(request.params.at("userId"), "10086") << "the code is always the logged-in user's";
  EXPECT_EQ(page->title(), "咖啡兑换");
}

TEST_F(RedemptionLinkTest, AMalformedIdOpensNothing) {
  launch();
  registerContentScreens();
  logIn("10086");
  // The first id has a letter and a slash, the second is too short to be split into two parts, and
  // the third holds an escaped slash.
  for (const char* link : {"zuvodozude://quendaldaiiosQrCode$$a/123", "zuvodozude://quendaldaiiosQrCode$$2",
                           "zuvodozude://quendaldaiiosQrCode$$%2F1"}) {
    follow(link);
    EXPECT_FALSE(presentedRoot()) << link;
  }
  EXPECT_TRUE(server_->requestsWithOpt("185").empty());
}

}  // namespace
