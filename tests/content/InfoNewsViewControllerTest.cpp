#include "content/InfoNewsViewController.h"

#include <gtest/gtest.h>

#include <functional>

#include "content/ContentFixture.h"
#include "platform/net/Reachability.h"

namespace {

class InfoNewsViewControllerTest : public support::ContentFixture {
 protected:
  // Only the type kPushType makes the back button dismiss the whole stack; with another type, such
  // as the empty default, the page expects to be popped from the stack it was pushed on.
  std::shared_ptr<InfoNewsViewController> page(const std::string& id, const std::string& type = "") {
    auto screen = InfoNewsViewController::create();
    screen->setNewsId(id);
    screen->setTitleString("新闻标题");
    screen->setTypeStr(type);
    return screen;
  }
  // Opens the page the way a push message does: presented in a navigation controller of its own.
  std::shared_ptr<InfoNewsViewController> open(const std::string& id) {
    auto screen = present(page(id, InfoNewsViewController::kPushType));
    waitForRequests("129");
    return screen;
  }
};

TEST_F(InfoNewsViewControllerTest, TheArticleShowsItsHeaderAndItsBodyWithImagesFromTheApiHost) {
  auto screen = open("301");
  EXPECT_EQ(asked("129", "id"), std::vector<std::string>{"301"});
  EXPECT_EQ(screen->title(), "详情");
  EXPECT_EQ(screen->titlelabel()->text(), "青岚贷完成银行资金存管系统升级");
  EXPECT_EQ(screen->datelabel()->text(), "2026-12-10");
  EXPECT_EQ(screen->countlabel()->text(), "作者:青岚贷运营部");
  const std::string& html = screen->contentView()->html();
  EXPECT_EQ(html, screen->contentStr());
  // The article's image path has no host, so the server's base address is put in front of it. The
  // image checked next already has a full address and keeps it.
  EXPECT_NE(html.find("<img src=\"" + server_->baseAddress() + "/upload/images/banner1.png\" width"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<img src=\"http://img.qinglan.example/news/301.png\" />"), std::string::npos) << html;
  // Empty alt attributes are taken out of the body.
  EXPECT_EQ(html.find("alt=\"\" "), std::string::npos);
  EXPECT_NE(html.find("升级期间充值与提现均未受影响"), std::string::npos);
}

TEST_F(InfoNewsViewControllerTest, AnArticleWithoutABodyStillShowsItsHeader) {
  // A missing body is no failure: the header is filled in as usual and the web view gets an empty
  // text.
  auto screen = open("302");
  EXPECT_EQ(screen->titlelabel()->text(), "仅有标题的公告");
  EXPECT_EQ(screen->datelabel()->text(), "2026-12-01");
  EXPECT_EQ(screen->countlabel()->text(), "作者:青岚贷");
  EXPECT_EQ(screen->contentView()->html(), "");
}

TEST_F(InfoNewsViewControllerTest, FailuresAreSaidAndTheOpenersTitleStays) {
  struct Case {
    const char* name;
    std::function<void(standin::Server&)> arrange;
    const char* id;
    std::string message;
  };
  const Case cases[] = {
      {"refusal", [](standin::Server&) {}, "999", "文章不存在"},
      {"refusal without a message",
       [](standin::Server& s) {
         s.enqueue("129", {.answer = Json{{"error", 2}}});
       },
       "301", "服务器繁忙,请稍后再试"},
      {"server error status",
       [](standin::Server& s) { s.enqueue("129", {.status = 500, .rawBody = "oops"}); }, "301", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    // open waits for a 129 request, and one left over from the round before would end that wait
    // too early.
    server_->clearRequests();
    c.arrange(*server_);
    auto screen = open(c.id);
    // No article came, so the title set by the opener has to be there still.
    EXPECT_EQ(screen->titlelabel()->text(), "新闻标题");
    EXPECT_EQ(screen->contentView()->html(), "");
    if (c.message.empty()) {
      // A transport failure names its code, in decimal and nothing after it.
      ASSERT_FALSE(lastMessage().empty());
      const std::string message = lastMessage();
      // rfind with position 0 can only match at the start, so a result of 0 means that the message
      // begins with the prefix.
      EXPECT_EQ(message.rfind(InfoNewsViewController::kFailurePrefix, 0), 0u) << message;
      const std::string code = message.substr(std::string(InfoNewsViewController::kFailurePrefix).size());
      EXPECT_FALSE(code.empty());
      // The minus sign is allowed because the code may be negative.
      EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << message;
    } else {
      EXPECT_EQ(lastMessage(), c.message);
    }
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(InfoNewsViewControllerTest, NoNetworkIsSaid) {
  holdValidToken();
  net::Reachability::shared().forceState(false);
  // open would wait for a 129 request that never goes out here.
  auto screen = present(page("301"));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_TRUE(server_->requestsWithOpt("129").empty());
}

TEST_F(InfoNewsViewControllerTest, APageForAPushMessageClosesByDismissalAnyOtherByPopping) {
  auto pushed = ui::ViewController::create();
  present(pushed);
  // Its type is not kPushType, so going back pops this page and leaves the stack with the opener
  // on top.
  presentedStack()->pushViewController(page("301", "新闻"), false);
  driver().runUntilIdle();
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(presentedStack());
  EXPECT_EQ(presentedStack()->topViewController(), pushed);

  open("301");
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  // With kPushType the navigation controller itself is dismissed, so no presented stack remains.
  EXPECT_FALSE(presentedStack());
}

TEST_F(InfoNewsViewControllerTest, LeavingThePageStopsItsRequestAndAPageWithoutAnIdAsksNothing) {
  auto opener = ui::ViewController::create();
  present(opener);
  // The answer is held back for 60 seconds, so the request is still open when the page is left.
  server_->enqueue("129", {.delaySeconds = 60});
  auto article = page("301");
  presentedStack()->pushViewController(article, false);
  // Going back before the server has the request would not show that a running one is stopped.
  ASSERT_TRUE(runUntil([&] { return !server_->requestsWithOpt("129").empty(); }));
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(presentedStack()->topViewController(), opener);
  EXPECT_TRUE(driver().runUntilIdle()) << "nothing is left waiting for the article";
  EXPECT_EQ(article->titlelabel()->text(), "新闻标题");

  presentedStack()->pushViewController(page(""), false);
  EXPECT_TRUE(driver().runUntilIdle());
  // The one request is the first page's; the page with the empty id added none.
  EXPECT_EQ(server_->requestsWithOpt("129").size(), 1u);
}

TEST_F(InfoNewsViewControllerTest, TheShareButtonOnlyAsksALoggedOutReaderToLogIn) {
  auto screen = open("301");
  screen->ShareClick();
  EXPECT_EQ(lastMessage(), "请登录!");
  // Without the reset the message of the first click would still be the last one.
  ui::MessageHUD::reset();
  logIn();
  screen->ShareClick();
  EXPECT_EQ(lastMessage(), "");
}

TEST_F(InfoNewsViewControllerTest, TheArticleMatchesItsPicture) {
  open("301");
  expectPicture("news_article");
}

}  // namespace
