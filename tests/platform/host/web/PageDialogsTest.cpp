/*
 * Clicks through the dialogs a live page asks for, a select's pick list and a script's confirm,
 * and checks that the page receives the choice. Each test serves its page locally, loads and
 * clicks it, waits for the native sheet or alert, then clicks a button found by its title. Dialogs
 * open and close asynchronously, so a wait must come before each look at the visible sheets or the
 * current alert.
 */
#include "WebKitEngineFixture.h"

#include <algorithm>
#include <optional>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"

namespace ui::testing {
namespace {

// A pick list of a page opens over it when clicked, marking the option selected now, and the option
// clicked becomes the page's: the list opened again marks it.
TEST_F(WebKitWindowTest, APickListOpensOnAClickMarkingTheOptionSelectedNowAndTheOptionClickedIsSent) {
  server_.server().Get("/bank", [](const httplib::Request&, httplib::Response& res) {
    // The select fills the whole page, so a click anywhere on the page opens it.
    res.set_content(
        "<title>bank</title><form method=post action=/bank><select name=bank "
        "style='position:fixed;left:0;top:0;"
        "width:100%;height:100%'><option value=''>请选择银行</option><option value=ICBC>工商银行</option>"
        "<option value=ABC>农业银行</option></select></form>",
        "text/html; charset=utf-8");
  });
  server_.server().Post("/bank", [](const httplib::Request& req, httplib::Response& res) {
    // The form sends the option's value, not its label, so only a choice that reached the page's
    // own select gives the success title.
    const bool chosen = req.get_param_value("bank") == "ICBC";
    res.set_content(std::string("<title>") + (chosen ? "充值成功" : "请选择银行") + "</title>",
                    "text/html; charset=utf-8");
  });
  // The option the open list marks, as its button's title, drawn with the mark on that button.
  const auto marked = [] {
    // back() needs a sheet in the list, so call this only after waiting for one to open.
    auto sheet = ActionSheet::visibleActionSheets().back();
    auto mark = sheet->markLabel();
    const auto& buttons = sheet->buttons();
    // The index alone is not enough: the mark must sit on the very button whose tag is that index,
    // or the answer is "none drawn".
    const bool drawn = mark && std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) {
                         return mark->superview() == b && b->tag() == sheet->markedButtonIndex();
                       });
    return drawn ? sheet->buttonTitleAtIndex(sheet->markedButtonIndex()) : std::string("none drawn");
  };
  const auto opened = [] { return !ActionSheet::visibleActionSheets().empty(); };
  const auto closed = [] { return ActionSheet::visibleActionSheets().empty(); };
  ASSERT_TRUE(loadAndClickThePage("/bank"));
  ASSERT_TRUE(waitFor("the pick list to open", opened));
  // No option carries the selected attribute, so the browser starts with the first one.
  EXPECT_EQ(marked(), "请选择银行");
  auto bank = titled(ActionSheet::visibleActionSheets().back()->buttons(), "工商银行");
  ASSERT_TRUE(bank) << "the list offers the page's options";
  clickAt(inWindow(bank));
  ASSERT_TRUE(waitFor("the pick list to close", closed));

  // The next click is aimed at the page's place in the window, so the live page must be back there
  // first.
  ASSERT_TRUE(waitFor("the page to show again", [&] { return placeOf(livePage()) == placeOfView(page_); }));
  clickAt(inWindow(page_));
  ASSERT_TRUE(waitFor("the pick list to open again", opened));
  EXPECT_EQ(marked(), "工商银行");
  auto cancel = titled(ActionSheet::visibleActionSheets().back()->buttons(), "取消");
  ASSERT_TRUE(cancel);
  // Cancelling must leave the earlier choice alone; the submit below would otherwise send
  // something other than ICBC.
  clickAt(inWindow(cancel));
  ASSERT_TRUE(waitFor("the pick list to close again", closed));
  // The select covers the page and the form has no button, so a script submits it. The first load
  // was the GET, and this POST is the second to end.
  page_->engine()->evaluateScript("document.forms[0].submit()", [](std::optional<std::string>) {});
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->titleAtFinish, "充值成功");
}

// A page's confirmation opens over it as the client's alerts do, and the button clicked is its answer.
TEST_F(WebKitWindowTest, APagesConfirmationOpensOverItAndTheButtonClickedAnswersIt) {
  server_.server().Get("/ask", [](const httplib::Request&, httplib::Response& res) {
    // confirm holds the script until it is answered, so the title changes only after the click:
    // "yes" for 确定, "no" for a refusal.
    res.set_content(
        "<title>ask</title><button style='position:fixed;left:0;top:0;width:100%;height:100%' "
        "onclick=\"document.title = confirm('确认充值?') ? 'yes' : 'no'\">充值</button>",
        "text/html; charset=utf-8");
  });
  ASSERT_TRUE(loadAndClickThePage("/ask"));
  ASSERT_TRUE(waitFor("the confirmation to open", [] { return AlertView::currentAlert() != nullptr; }));
  auto alert = AlertView::currentAlert();
  EXPECT_EQ(alert->message(), "确认充值?");
  auto yes = titled(alert->buttons(), "确定");
  ASSERT_TRUE(yes);
  clickAt(inWindow(yes));
  // The answer travels back to the page and its new title returns later, so the title is waited
  // for, not read at once.
  EXPECT_TRUE(waitFor("the page to hear the answer", [&] { return page_->engine()->title() == "yes"; }))
      << page_->engine()->title();
}

}  // namespace
}  // namespace ui::testing
