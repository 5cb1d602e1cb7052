#include "content/SolveMethodVCtr.h"

#include <gtest/gtest.h>

#include "content/ContentFixture.h"

namespace {

class SolveMethodVCtrTest : public support::ContentFixture {};

TEST_F(SolveMethodVCtrTest, ThePageShowsItsFixedSolutionAndItsButtonsDoNothing) {
  auto page = present(SolveMethodVCtr::create());
  EXPECT_EQ(page->title(), "解决方案");
  for (const char* text :
       {"新增取现卡绑定", "我要投票决定解决方案", "(已有558次参与)", "赞", "踩", "呼叫客服"})
    EXPECT_TRUE(driver().showsText(text)) << text;
  EXPECT_EQ(page->bodyView()->text(), SolveMethodVCtr::kBody);
  EXPECT_FALSE(page->bodyView()->isEditable());
  EXPECT_EQ(page->bodyView()->frame().minY(), 49);
  EXPECT_EQ(page->scrollView()->frame().height(), 470 + 20) << "down to the vote buttons and 20 more";

  // On the smallest screen the bar lies over the lower half of the vote buttons: they are pressed here
  // as a finger on their visible half would.
  for (const char* title : {"赞", "踩"})
    driver().findAs<ui::Button>(title)->sendActionsForControlEvents(ui::ControlEvents::touchUpInside);
  EXPECT_TRUE(driver().tap("呼叫客服"));
  driver().runUntilIdle();
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_FALSE(presentedStack()->presentedViewController());
  EXPECT_EQ(presentedStack()->topViewController(), page);

  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

}  // namespace
