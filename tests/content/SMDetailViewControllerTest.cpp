#include "content/SMDetailViewController.h"

#include <gtest/gtest.h>

#include "content/MessageFixture.h"
#include "platform/base/NotificationCenter.h"

namespace {

class SMDetailViewControllerTest : public support::MessageFixture {
 protected:
  void SetUp() override {
    MessageFixture::SetUp();
    posted_ = base::NotificationCenter::defaultCenter().observe(
        "SystemMegSuccess", [this](const base::Notification&) { ++posts_; });
  }
  // The detail pushed over a plain screen, as the message box pushes it.
  void open(long index, bool loggedIn = true) {
    if (loggedIn) logInAs("10086");
    detail_ = SMDetailViewController::create();
    detail_->setIndex(index);
    present(ui::ViewController::create());
    presentedStack()->pushViewController(detail_, false);
    driver().runUntilIdle();
  }
  void press(const char* button) {
    ASSERT_TRUE(driver().tap(button));
    driver().runUntilIdle();
  }

  std::shared_ptr<SMDetailViewController> detail_;
  base::Observer posted_;
  int posts_ = 0;
};

TEST_F(SMDetailViewControllerTest, TheMessageAtItsPositionIsShownWithFourBlanksAndReported) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  EXPECT_EQ(asked("136", "user_id"), std::vector<std::string>{"10086"});
  EXPECT_EQ(asked("136", "index"), std::vector<std::string>{"1"});
  EXPECT_EQ(asked("136", "status"), std::vector<std::string>{"0"});
  EXPECT_EQ(detail_->title(), "系统消息");
  EXPECT_EQ(detail_->titleLabel()->text(), "回款通知");
  EXPECT_EQ(detail_->timeLabel()->text(), "2026-12-13 10:30:00");
  EXPECT_EQ(detail_->contentLabel()->text(),
            "    您投资的\"青岚稳盈12号\"本期回款1,250.00元已到账，请注意查收。");
  EXPECT_EQ(detail_->contentLabel()->frame().y(), 125);
  EXPECT_GT(detail_->contentLabel()->frame().height(), 20) << "two lines and the margin";
  EXPECT_EQ(detail_->messageId(), "501");
  EXPECT_FALSE(detail_->up());
  EXPECT_TRUE(detail_->down());
  EXPECT_EQ(posts_, 1);
}

TEST_F(SMDetailViewControllerTest, StepsBeforeAnyMessageSayWhereTheEndIsAndSendNothing) {
  server_->enqueue("136", {.answer = Json{{"error", 1}, {"msg", "消息不存在"}}});
  open(4);
  ASSERT_TRUE(waitForRequests("136"));
  EXPECT_EQ(lastMessage(), "消息不存在");
  press("login_arrow_up");
  EXPECT_EQ(lastMessage(), "已经是第一条");
  press("login_arrow_down");
  EXPECT_EQ(lastMessage(), "已经是最后一条");
  EXPECT_EQ(requestCount("136"), 1u);
  EXPECT_EQ(posts_, 0);
}

TEST_F(SMDetailViewControllerTest, AStepAsksFromThePositionTheLastAnswerGave) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  press("login_arrow_down");
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_EQ(detail_->index(), 2);
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  press("login_arrow_up");
  ASSERT_TRUE(waitForRequests("136", 3));
  EXPECT_EQ(asked("136", "index"), (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(asked("136", "status"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(detail_->titleLabel()->text(), "回款通知");
}

TEST_F(SMDetailViewControllerTest, ADeleteShowsTheServersWordThenTheMessageBeforeIt) {
  open(3);
  ASSERT_TRUE(waitForRequests("136"));
  press("loan_nopass");
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts()[0].message, "确定要删除此信息吗？");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  EXPECT_FALSE(detail_->deleteBtn()->isEnabled()) << "one delete at a time";
  ASSERT_TRUE(waitForRequests("82"));
  EXPECT_EQ(asked("82", "ids"), std::vector<std::string>{"503"});
  EXPECT_EQ(asked("82", "id"), std::vector<std::string>{"10086"});
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_TRUE(showedMessage("删除成功"));
  EXPECT_EQ(asked("136", "index").back(), "3");
  EXPECT_EQ(asked("136", "status").back(), "2");
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  EXPECT_EQ(posts_, 3) << "the first load, the delete and the load after it";
  EXPECT_TRUE(detail_->deleteBtn()->isEnabled());
}

TEST_F(SMDetailViewControllerTest, AFailedDeleteLeavesTheNextAnswerALoad) {
  open(1);
  ASSERT_TRUE(waitForRequests("136"));
  server_->enqueue("82", {.answer = Json{{"error", 1}, {"msg", "删除失败"}}});
  press("loan_nopass");
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  EXPECT_EQ(requestCount("82"), 0u);
  press("loan_nopass");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  ASSERT_TRUE(waitForRequests("82"));
  EXPECT_EQ(lastMessage(), "删除失败");
  press("login_arrow_down");
  ASSERT_TRUE(waitForRequests("136", 2));
  EXPECT_EQ(detail_->titleLabel()->text(), "投资成功");
  EXPECT_EQ(detail_->index(), 2);
  EXPECT_EQ(lastMessage(), "删除失败") << "the load is not shown as a delete's answer";
}

TEST_F(SMDetailViewControllerTest, WithoutALoginNothingIsAsked) {
  open(1, /*loggedIn=*/false);
  EXPECT_EQ(lastMessage(), "亲，请登录！");
  EXPECT_EQ(requestCount("136"), 0u);
}

}  // namespace

namespace {

class SMDetailPictureTest : public support::MessageFixture {};

TEST_F(SMDetailPictureTest, TheThirdMessage) {
  logInAs("10086");
  auto detail = SMDetailViewController::create();
  detail->setIndex(3);
  present(ui::ViewController::create());
  presentedStack()->pushViewController(detail, false);
  ASSERT_TRUE(waitForRequests("136"));
  expectPicture("message_detail");
}

}  // namespace
