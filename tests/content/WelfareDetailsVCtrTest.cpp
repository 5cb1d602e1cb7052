/*
 * Drives the details page of one benefit item against a test server and checks what it shows, asks
 * for and sends. Each test begins with open(), which fills the page's inputs, presents it and
 * waits for request "181", so the checks that follow read a loaded page. Taking the item goes out
 * as request "182", and its answer decides the message and the state of the button.
 */
#include "content/WelfareDetailsVCtr.h"

#include <gtest/gtest.h>

#include "content/MessageFixture.h"
#include "shell/ScreenFactory.h"

namespace {

class WelfareDetailsVCtrTest : public support::MessageFixture {
 protected:
  void open(const std::string& id, bool loggedIn = true) {
    // Skipped for the test without a login, where the page is presented with no user set by this
    // fixture.
    if (loggedIn) logInAs("10086");
    page_ = WelfareDetailsVCtr::create();
    page_->setID(id);
    page_->setTitleName("咖啡兑换");
    page_->setMainImg("/upload/images/welfare_coffee.png");
    present(page_);
    // A failed ASSERT leaves only open(), not the test that called it, so the checks after open()
    // still run.
    ASSERT_TRUE(waitForRequests("181"));
  }

  std::shared_ptr<WelfareDetailsVCtr> page_;
};

TEST_F(WelfareDetailsVCtrTest, TheItemShowsItsFiguresAndEachDescriptionApart) {
  open("21");
  EXPECT_EQ(page_->title(), "咖啡兑换");
  EXPECT_EQ(asked("181", "benefitId"), std::vector<std::string>{"21"});
  EXPECT_EQ(asked("181", "userId"), std::vector<std::string>{"10086"});
  EXPECT_EQ(page_->lLabel()->tLabel()->text(), "120");
  EXPECT_EQ(page_->lLabel()->bLabel()->text(), "剩余红包");
  EXPECT_EQ(page_->bLabel()->tLabel()->text(), "36");
  EXPECT_EQ(page_->bLabel()->bLabel()->text(), "已领人数");
  EXPECT_EQ(page_->rLabel()->tLabel()->text(), "18");
  EXPECT_EQ(page_->rLabel()->bLabel()->text(), "已完成");
  EXPECT_EQ(page_->button()->titleForState(ui::ControlState::normal), "领取任务");
  EXPECT_TRUE(page_->button()->isEnabled());
  const auto& cards = page_->descriptionCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->frame().y(), WelfareDetailsVCtr::kDescriptionsTop);
  EXPECT_GT(cards[1]->frame().y(), cards[0]->frame().maxY()) << "no description covers another";
  EXPECT_TRUE(driver().showsText("2. 兑换码有效期30天，请在合作门店出示二维码兑换，每位用户限领一次。"));
}

TEST_F(WelfareDetailsVCtrTest, AnItemTakenBeforeOffersNothing) {
  // Item 22 comes back as already taken, so the disabled button follows from the answer to "181"
  // and not from a tap.
  open("22");
  EXPECT_EQ(page_->button()->titleForState(ui::ControlState::normal), "已领取");
  EXPECT_FALSE(page_->button()->isEnabled());
  EXPECT_FALSE(driver().tryTap("已领取"));
}

TEST_F(WelfareDetailsVCtrTest, ATakeGoesOnceAndTheButtonTellsTheOutcome) {
  struct Case {
    const char* name;
    std::optional<standin::Canned> canned;
    const char* message;
    const char* title;
    bool enabled;
  };
  const Case cases[] = {
      {"taken", std::nullopt, "领取成功", "已领取", false},
      {"refused", standin::Canned{.answer = Json{{"error", 1}, {"msg", "您已领取过该福利"}}},
       "您已领取过该福利", "领取任务", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open("21");
    // Queued before the tap so that it is there when "182" arrives; without one the server gives
    // its own answer, here a success.
    if (c.canned) server_->enqueue("182", *c.canned);
    ASSERT_TRUE(driver().tap("领取任务"));
    // Tried before the wait for the answer; with the count of one below, it shows that a double
    // tap sends a single request.
    EXPECT_FALSE(driver().tryTap("领取任务")) << "off while on the wire";
    ASSERT_TRUE(waitForRequests("182"));
    EXPECT_EQ(requestCount("182"), 1u);
    EXPECT_EQ(asked("182", "benefitId"), std::vector<std::string>{"21"});
    EXPECT_EQ(asked("182", "userId"), std::vector<std::string>{"10086"});
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(page_->button()->titleForState(ui::ControlState::normal), c.title);
    EXPECT_EQ(page_->button()->isEnabled(), c.enabled);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
    // Both cases share one server record: left uncleared, the second pass would count two "182"
    // requests.
    server_->clearRequests();
  }
}

TEST_F(WelfareDetailsVCtrTest, WithoutALoginTheItemShowsAndTakingAsksForTheLogin) {
  open("21", /*loggedIn=*/false);
  EXPECT_EQ(asked("181", "userId"), std::vector<std::string>{"<none>"});
  ASSERT_TRUE(driver().tap("领取任务"));
  driver().runUntilIdle();
  // The login screen is presented inside a navigation controller, so its title is read from the
  // first controller in there.
  auto login = std::dynamic_pointer_cast<ui::NavigationController>(page_->presentedViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->viewControllers().front()->title(), ScreenFactory::nameOf(ScreenFactory::Screen::login));
  EXPECT_EQ(requestCount("182"), 0u);
}

}  // namespace
