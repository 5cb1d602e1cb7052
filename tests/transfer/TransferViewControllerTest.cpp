/*
 * Works the transfer form's rate stepper, its figures and its way back through taps on labelled
 * buttons and a few direct calls. SetUp() puts the form on a navigation stack in a window, and the
 * tests read the rate from the label or as a number. The last test needs no screen, as it calls
 * the static text function alone.
 */
#include "transfer/TransferViewController.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

class TransferViewControllerTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    ::testing::AppTest::SetUp();
    form_ = TransferViewController::create();
    // The form is pushed over a plain root so that leaving it has somewhere to go: the stack falls
    // from 2 controllers to 1.
    navigation_ = ui::NavigationController::initWithRootViewController(ui::ViewController::create());
    window_ = showInWindow(navigation_);
    navigation_->pushViewController(form_, false);
    driver().runUntilIdle();
  }

  // A tap that finds no button returns from this helper only; the calling test runs on.
  void tapTimes(const char* button, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(driver().tap(button));
  }

  std::shared_ptr<TransferViewController> form_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(TransferViewControllerTest, StepperCountsTenthsAndStaysWithinNoneAndAllOfTheAmount) {
  EXPECT_EQ(form_->numLabel()->text(), "0.0%");
  tapTimes("-", 1);
  EXPECT_EQ(form_->numLabel()->text(), "0.0%") << "no rate below nothing";
  tapTimes("+", 3);
  EXPECT_EQ(form_->numLabel()->text(), "0.3%");
  tapTimes("-", 3);
  EXPECT_EQ(form_->numLabel()->text(), "0.0%") << "tenths are counted exactly: never -0.0%";
  // From 0, 1005 steps are five more than the 1000 tenths of 100.0%, so the last five must change
  // nothing.
  for (int i = 0; i < 1005; ++i) form_->addNum();
  EXPECT_EQ(form_->numLabel()->text(), "100.0%");
  EXPECT_DOUBLE_EQ(form_->rateNum(), 100.0);
  // One step down shows 99.9% at once, which proves that the surplus steps were not counted.
  tapTimes("-", 1);
  EXPECT_EQ(form_->numLabel()->text(), "99.9%");
}

TEST_F(TransferViewControllerTest, FiguresStayWhateverTheRate) {
  const char* figures[] = {"投标保证金借款832", "131.462元", "6.32元", "10.00元", "115.142元", "确认转让"};
  tapTimes("+", 5);
  for (const char* text : figures) EXPECT_TRUE(driver().showsText(text)) << text;
  EXPECT_EQ(form_->navigationItem()->title(), "转让债权");
  ASSERT_TRUE(driver().tap("确认转让"));
  EXPECT_EQ(navigation_->topViewController(), form_);
  EXPECT_EQ(form_->numLabel()->text(), "0.5%");
  // Confirming left the form on top with its rate kept; this call is what pops it, and the clock
  // is advanced to finish that.
  form_->butClick();
  driver().advance(1);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST(TransferViewControllerRate, TextHasOneDecimalAndAPercentSign) {
  struct Case {
    int tenths;
    const char* text;
  };
  // The argument counts tenths: 155 is 15.5%, and 10 keeps its zero as 1.0%.
  const Case cases[] = {{0, "0.0%"}, {1, "0.1%"}, {10, "1.0%"}, {155, "15.5%"}, {1000, "100.0%"}};
  for (const auto& c : cases) EXPECT_EQ(TransferViewController::rateText(c.tenths), c.text) << c.tenths;
}

}  // namespace
