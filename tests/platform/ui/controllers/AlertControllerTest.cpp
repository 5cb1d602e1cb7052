/*
 * Presents alerts built from actions and answers them through the app driver, checking button
 * order, colours and which handler runs. An action's handler notes its title and whether an alert
 * is still current at that moment, which shows that the alert goes before the handler runs. The
 * clock is then advanced by the dismissal time, after which the driver should list no alert.
 */
#include "platform/ui/controllers/AlertController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
namespace {

class AlertControllerTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    showInWindow(ViewController::make<ViewController>());
  }
  // The handler captures the fixture and writes to its fields, so it must not run after the test
  // has ended.
  std::shared_ptr<AlertAction> action(const std::string& title, AlertActionStyle style) {
    return AlertAction::actionWithTitleStyleHandler(title, style, [this](const AlertAction& a) {
      ran_.push_back(a.title());
      alertStillUp_ = AlertView::currentAlert() != nullptr;
    });
  }

  std::vector<std::string> ran_;
  // Starts true, so the first check for false passes only if a handler has run and set it.
  bool alertStillUp_ = true;
};

TEST_F(AlertControllerTest, TheCancelActionComesFirstAndOnlyTheTappedHandlerRunsAfterTheAlertGoes) {
  struct Case {
    std::vector<std::pair<const char*, AlertActionStyle>> added;
    std::vector<std::string> buttons;
  };
  // Only the first cancel action moves to the front. In the third case 好, 取消, 再想想 becomes 取消, 好,
  // 再想想: the second cancel action keeps its place.
  const Case cases[] = {
      {{{"取消", AlertActionStyle::cancel}, {"同意", AlertActionStyle::destructive}}, {"取消", "同意"}},
      {{{"同意", AlertActionStyle::destructive}, {"取消", AlertActionStyle::cancel}}, {"取消", "同意"}},
      {{{"好", AlertActionStyle::defaultStyle},
        {"取消", AlertActionStyle::cancel},
        {"再想想", AlertActionStyle::cancel}},
       {"取消", "好", "再想想"}},
  };
  for (const auto& c : cases) {
    // The cases share the fixture, so the titles left by the one before must go.
    ran_.clear();
    auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("《规则》", "1. 第一条");
    for (const auto& [title, style] : c.added) alert->addAction(action(title, style));
    alert->presentAnimated(true);
    auto shown = driver().alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "《规则》");
    EXPECT_EQ(shown[0].message, "1. 第一条");
    EXPECT_EQ(shown[0].buttons, c.buttons);
    // Taps the last button, which in the third case is the second cancel-style action; its own
    // handler must run, not the first one's.
    ASSERT_TRUE(driver().tapAlertButton(c.buttons.back()));
    EXPECT_EQ(ran_, std::vector<std::string>{c.buttons.back()});
    EXPECT_FALSE(alertStillUp_);
    // Lets the dismissal finish, so the next case starts with no alert up.
    driver().advance(AlertView::kDismissDuration);
    EXPECT_TRUE(driver().alerts().empty());
  }
}

TEST_F(AlertControllerTest, ADestructiveActionIsRedAndTheOthersKeepTheAlertsBlue) {
  auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("提示", "");
  alert->addAction(action("取消", AlertActionStyle::cancel));
  alert->addAction(action("删除", AlertActionStyle::destructive));
  alert->presentAnimated(true);
  // Taken after presenting, so the colours are read from the buttons of the alert being shown.
  auto view = alert->alertView();
  ASSERT_TRUE(view);
  for (const auto& button : view->buttons()) {
    const Color want =
        button->currentTitle() == "删除" ? AlertController::destructiveColor() : Color::systemBlue();
    EXPECT_EQ(button->currentTitleColor(), want) << button->currentTitle();
  }
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  // The destructive action's handler stays silent when the other button is tapped.
  EXPECT_EQ(ran_, std::vector<std::string>{"取消"});
}

TEST_F(AlertControllerTest, AnActionWithoutAHandlerOnlyClosesTheAlert) {
  auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("提示", "好了");
  // The handler argument is left out, so a tap has nothing to run and must still close the alert.
  alert->addAction(AlertAction::actionWithTitleStyleHandler("知道了", AlertActionStyle::defaultStyle));
  alert->presentAnimated(false);
  ASSERT_TRUE(driver().tapAlertButton("知道了"));
  driver().advance(AlertView::kDismissDuration);
  EXPECT_TRUE(driver().alerts().empty());
}

}  // namespace
}  // namespace ui
