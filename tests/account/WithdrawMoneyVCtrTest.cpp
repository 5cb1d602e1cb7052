/*
 * Drives the withdrawal form from a typed amount, through the balance check, to the web page it
 * opens and back again. A test opens the form, lets confirmAndLoad() type an amount and press the
 * confirm button, then looks at the page's URL, the last message shown and the controller on top.
 * The server, the presented stack and the data folder come from the base fixture and are shared by
 * the helpers. The notes tests also change the bundle's resource folder, which must be set before
 * the form is made and put back afterwards.
 */
#include "account/WithdrawMoneyVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "account/MoneyFixture.h"
#include "platform/base/Bundle.h"
#include "shell/ExplainWebVCtr.h"

namespace {

class WithdrawMoneyVCtrTest : public account_test::MoneyFixture {
 protected:
  // The main bundle is one object for the whole process, so a folder set by useNotes() would
  // otherwise still be in force for the tests that run later.
  void TearDown() override {
    base::Bundle::mainBundle().setResourceDirectory(base::Bundle::defaultResourceDirectory());
    account_test::MoneyFixture::TearDown();
  }

  // Goes through the screen factory's withdrawal entry instead of constructing the form, so each
  // test that opens it also covers that entry.
  std::shared_ptr<WithdrawMoneyVCtr> open() {
    return presentScreen<WithdrawMoneyVCtr>(ScreenFactory::Screen::withdrawal);
  }

  // A resources folder of this test's own whose notes file holds `notes` (none when empty).
  void useNotes(const std::string& notes) {
    const auto folder = dataDir_ / "resources";
    std::filesystem::create_directories(folder / "bundle");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bundle is pointed at it. With empty `notes` no file is written, but one left by an earlier
    // call in the same test stays.
    if (!notes.empty()) std::ofstream(folder / "bundle" / "content.json") << notes;
    base::Bundle::mainBundle().setResourceDirectory(folder);
  }

  // Hides the base helper of the same name, hence the qualified call; it only fixes this form's
  // placeholder and button title.
  std::shared_ptr<PushWebViewController> confirmAndLoad(const std::string& typed) {
    return MoneyFixture::confirmAndLoad("请输入取现金额", "确认取现", typed);
  }
};

// Each round confirms 12580 on a new form and then sends the loaded page to the submit path with a
// result code: 000 gives the success message and HUD form, 201 the failure ones. Both lead back to
// the tab.
TEST_F(WithdrawMoneyVCtrTest, RoadFromTheTabToTheResultSignal) {
  struct Case {
    const char* name;
    const char* result;
    const char* message;
    ui::MessageHUD::Form form;
  };
  const Case cases[] = {{"success", "000", "操作成功", ui::MessageHUD::Form::success},
                        {"failure", "201", "操作失败", ui::MessageHUD::Form::error}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The HUD's history outlives a round, so without the reset a message from the first could be
    // read in the second.
    ui::MessageHUD::reset();
    auto form = open();
    ASSERT_TRUE(form);
    EXPECT_TRUE(driver().showsText("可取现金额:12580.50元"));
    // The largest whole amount that a balance of 12580.50 covers.
    auto page = confirmAndLoad("12580");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "取现");
    EXPECT_FALSE(page->type().has_value());
    // Comparing the whole string fixes the order of the parameters as well as their values. The
    // amount and ipsSelectE pass through cipher(), while the id goes as it stands.
    EXPECT_EQ(page->url(), server_->baseAddress() + "/front/account/submitWithdrawalApp?amountE=" +
                               cipher("12580") + "&ipsSelectE=" + cipher("1") + "&id=10086");
    // Looks at what the server received, so the page was really requested and not just given an
    // address.
    EXPECT_EQ(queryKeysOf("/front/account/submitWithdrawalApp"),
              (std::vector<std::string>{"amountE", "ipsSelectE", "id"}));
    page->webView()->navigateTo(server_->baseAddress() +
                                "/front/account/submitWithdrawalApp?result=" + c.result);
    // The page screen learns the result while the navigation runs, so the message can be checked
    // only after this wait.
    ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
    EXPECT_EQ(lastHud(), c.message);
    EXPECT_EQ(ui::MessageHUD::history().back().form, c.form);
    driver().advance(1);
    EXPECT_TRUE(backOnTheTab());
  }
}

// The flow is handed over as a lambda so that the shared helper runs it itself. An amount of 100
// is within the balance, so a page does open.
TEST_F(WithdrawMoneyVCtrTest, ForgedSignalFromAnotherHostIsAnOrdinaryPage) {
  expectForgedSignalIsAnOrdinaryPage([&] {
    open();
    return confirmAndLoad("100");
  });
}

TEST_F(WithdrawMoneyVCtrTest, AmountIsRefusedBeforeAnythingIsSentUnlessTheBalanceCoversIt) {
  struct Case {
    const char* typed;
    bool pasted;
    bool opens;
  };
  // Against a balance of 12580.50 the whole amounts from 1 to 12580 pass, and 12581 is the first
  // refused. The twenty nines exceed a 64-bit integer, so a conversion that wrapped round would
  // show here. The pasted rows each hold a character that is not a digit.
  const Case cases[] = {
      {"", false, false},      {"0", false, false},
      {"000", false, false},   {"1", false, true},
      {"012580", false, true}, {"12580", false, true},
      {"12581", false, false}, {"99999999999999999999", false, false},
      {"-5", true, false},     {"100abc", true, false},
      {"1e2", true, false},    {"100.5", true, false},
      {" 100", true, false},
  };
  auto form = open();
  // Never edited: refused as an empty amount.
  driver().tap("确认取现");
  EXPECT_EQ(lastHud(), WithdrawMoneyVCtr::kWrongAmount);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every refusal shows the same message, so an earlier row's would satisfy this row's check
    // without the reset.
    ui::MessageHUD::reset();
    auto field = form->acount();
    enterAmount(field, c.typed, c.pasted);
    driver().tap("确认取现");
    if (!c.opens) {
      EXPECT_EQ(lastHud(), WithdrawMoneyVCtr::kWrongAmount);
      EXPECT_EQ(presented_->topViewController(), form);
      continue;
    }
    auto page = topPage();
    ASSERT_TRUE(page);
    // The text is sent as typed and not as a number: 012580 keeps its leading zero when it goes
    // into cipher().
    EXPECT_NE(page->url().find("?amountE=" + cipher(c.typed) + "&"), std::string::npos);
    // One form serves all the rows, so the page has to be gone before the next row taps the
    // button.
    presented_->popViewControllerAnimated(false);
    driver().runUntilIdle();
  }
  // Whatever reached the server is one of the amounts that passed.
  for (const auto& request : server_->requests()) {
    const std::string sent = request.params.count("amountE") ? request.params.at("amountE") : "";
    EXPECT_TRUE(sent == cipher("1") || sent == cipher("012580") || sent == cipher("12580"))
        << request.rawQuery;
  }
}

// The stored value is cleared before the form opens, so the label has no figure between the colon
// and the unit. Even 1, which passes with a balance, is then refused.
TEST_F(WithdrawMoneyVCtrTest, WithoutAStoredBalanceNothingCanBeWithdrawn) {
  AppDefaultUtil::sharedInstance().setDefaultUserAccound(std::nullopt);
  open();
  EXPECT_TRUE(driver().showsText("可取现金额:元"));
  driver().type("请输入取现金额", "1");
  driver().tap("确认取现");
  EXPECT_EQ(lastHud(), WithdrawMoneyVCtr::kWrongAmount);
}

// Leaving without a result pops one screen, to the same form object, whereas a result goes all the
// way back to the tab.
TEST_F(WithdrawMoneyVCtrTest, LeavingThePageByItsOwnButtonKeepsTheTypedAmount) {
  auto form = open();
  auto page = confirmAndLoad("300");
  ASSERT_TRUE(page);
  driver().tap(page->backItem());
  driver().advance(1);
  EXPECT_EQ(presented_->topViewController(), form);
  EXPECT_EQ(form->acount()->text(), "300");
}

TEST_F(WithdrawMoneyVCtrTest, RulesLinkOpensTheRulesPage) {
  open();
  driver().tap("详情了解取现规则");
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), server_->baseAddress() + "/app/withdrawalRulesApp?id=10086");
  // The address is known as soon as the page is pushed, but the title arrives later and has to be
  // waited for.
  ASSERT_TRUE(runUntil([&] { return page->title() == "取现规则"; }));
}

TEST_F(WithdrawMoneyVCtrTest, LimitPageIsTheArticleSeven) {
  auto form = open();
  form->limitMoney();
  driver().advance(1);
  // The article is presented over the form in a navigation controller of its own, so it is not
  // found on the form's stack.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(form->presentedViewController());
  ASSERT_TRUE(presented);
  auto article = std::dynamic_pointer_cast<ExplainWebVCtr>(presented->topViewController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->ID(), "7");
  EXPECT_EQ(article->title(), "限额说明");
}

// Positions count characters, not bytes: 第一 takes 0 and 1, the image 2, 第二 3 and 4, and 客服 starts
// at 5. The video entry takes no position at all.
TEST_F(WithdrawMoneyVCtrTest, NotesShowTheirRunsInOrderAndLeaveOutUnknownKinds) {
  useNotes(R"([{"type": "txt", "content": "第一", "size": 13, "color": "red"},
               {"type": "img", "name": "gant", "width": 10, "height": 11},
               {"type": "video", "content": "不见"},
               {"type": "txt", "content": "第二", "size": 0, "color": "purple"},
               {"type": "link", "content": "客服", "size": 12, "color": "blue", "url": "x"}])");
  auto form = open();
  const auto& text = form->label()->attributedText();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->string(), std::string("第一") + ui::AttributedString::kAttachmentCharacter + "第二客服");
  const auto first = text->attributesAt(0);
  EXPECT_EQ(first.font, ui::Font::systemFontOfSize(13));
  EXPECT_EQ(first.color, ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  const auto image = text->attributesAt(2);
  ASSERT_TRUE(image.attachment.has_value());
  EXPECT_EQ(image.attachment->bounds.width, 10);
  EXPECT_EQ(image.attachment->bounds.height, 11);
  const auto second = text->attributesAt(3);
  EXPECT_FALSE(second.font.has_value()) << "a size of 0 keeps the label's font";
  EXPECT_FALSE(second.color.has_value()) << "an unknown colour name sets none";
  const auto link = text->attributesAt(5);
  EXPECT_EQ(link.color, ui::Color::blueColor());
  EXPECT_GT(form->label()->frame().height(), 0);
  EXPECT_EQ(form->rulesButton()->frame().y(), form->label()->frame().maxY() + 8);
}

// The rows are no file, an empty list, a list with an unknown kind alone, an object in place of a
// list, and text that is not JSON. Each must leave a label without text and of no height, with the
// link still 8 points below.
TEST_F(WithdrawMoneyVCtrTest, WithoutNotesTheLinkFollowsTheEmptyLabel) {
  for (const char* notes : {"", "[]", R"([{"type": "video"}])", "{\"type\": \"txt\"}", "[not json"}) {
    SCOPED_TRACE(notes);
    useNotes(notes);
    // Clears whatever useNotes() wrote so that the row's text is written afresh; removing a file
    // that is not there is no error.
    std::filesystem::remove(dataDir_ / "resources" / "bundle" / "content.json");
    if (*notes) std::ofstream(dataDir_ / "resources" / "bundle" / "content.json") << notes;
    auto form = WithdrawMoneyVCtr::create();
    // Held in a variable so that the navigation controller lives while the form is measured.
    auto stack = ui::NavigationController::initWithRootViewController(form);
    form->view();
    EXPECT_FALSE(form->label()->attributedText().has_value());
    EXPECT_EQ(form->label()->frame().height(), 0);
    EXPECT_EQ(form->rulesButton()->frame().y(), form->label()->frame().maxY() + 8);
  }
}

TEST_F(WithdrawMoneyVCtrTest, FormWithItsNotesLooksAsDrawn) {
  open();
  driver().type("请输入取现金额", "2000");
  // The keyboard is put away first so that the picture shows the form at rest.
  driver().dismissKeyboard();
  EXPECT_TRUE(matchesGolden("withdrawal_form"));
}

}  // namespace
