#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowProgramFixture.h"
#include "platform/base/BuildSettings.h"
#include "server-standin/FieldDecipher.h"
#include "support/Skip.h"

namespace {

// Amounts typed on the desktop's keyboard into the money forms of the window, with real key events: what
// reaches the partner's page is what the person typed, or nothing.
class WindowTypingProgramTest : public support::WindowProgramFixture {
 protected:
  // The amounts the partner's page at `path` was opened with, deciphered as the page reads them.
  std::vector<std::string> amountsOpened(const std::string& path, const std::string& key) const {
    std::vector<std::string> amounts;
    for (const auto& r : server_.requests()) {
      if (r.method != "GET" || r.path != path || !r.params.count(key)) continue;
      const auto plain =
          standin::decipherField(r.params.at(key), base::BuildSettings::standinDefaults().fieldKey);
      amounts.push_back(plain.value_or("(does not decipher)"));
    }
    return amounts;
  }

  // A Tk clipboard owner running `tcl` (after which it says "ready"), once it is ready.
  std::unique_ptr<support::ChildProcess> clipboardOwner(const std::string& name, const std::string& tcl) {
    const auto script = folder_ / (name + ".tcl");
    std::ofstream(script) << "wm withdraw .\n" << tcl << "puts ready\nflush stdout\n";
    auto owner = std::make_unique<support::ChildProcess>(std::vector<std::string>{wish_, script.string()});
    EXPECT_TRUE(owner->waitForText("ready", 60)) << owner->outputSoFar();
    return owner;
  }

  // Ctrl+V while an owner sends a large text in parts, asking its handler for each: the first goes, then
  // the owner stalls and is killed.
  void pasteFromAnOwnerKilledMidTransfer() {
    auto owner = clipboardOwner("stalling",
                                "set text [string repeat {青岚abcdefgh} 20000]\n"
                                "proc answer {offset count} {\n"
                                "  if {$offset > 0} { puts stalled; flush stdout; after 600000 }\n"
                                "  return [string range $::text $offset [expr {$offset + $count - 1}]]\n"
                                "}\n"
                                "selection handle -selection CLIPBOARD . answer\n"
                                "selection own -selection CLIPBOARD .\n");
    xdotool("key ctrl+v");
    ASSERT_TRUE(owner->waitForText("stalled", 60)) << "the transfer began: " << owner->outputSoFar();
    owner->stopWith(SIGKILL, 30);
  }

  // Another application copies `text`, and Ctrl+V brings it: `shown` is then on screen.
  void pasteFromANewOwner(const std::string& text, const std::string& shown) {
    auto owner = clipboardOwner("owner", "clipboard clear\nclipboard append {" + text + "}\n");
    xdotool("key ctrl+v");
    EXPECT_TRUE(expectOnScreen(shown)) << "the paste arrived";
  }

  // Types `typed` into `field` and confirms: the form refuses it and no page opens.
  void typeAndSeeItRefused(const std::string& field, const std::string& typed, const std::string& confirm,
                           const std::string& refusal, const std::string& page, const std::string& key) {
    click(field);
    typeKeys(typed);
    ASSERT_TRUE(expectOnScreen(typed)) << "the field shows what was typed";
    click(confirm);
    ASSERT_TRUE(expectOnScreen(refusal));
    EXPECT_TRUE(amountsOpened(page, key).empty()) << "nothing reached the partner's page";
  }

  // The loan application's information step, logged in, its purpose chosen.
  void openLoanInformation() {
    ASSERT_TRUE(rememberLogin());
    openHome();
    if (HasFatalFailure()) return;
    // The referral shortcut asks for the login first; the loan application has no control of its own.
    control("shortcut 1");
    ASSERT_TRUE(expectOnScreen("同意协议并登录"));
    click("同意协议并登录");
    // The shortcut asks for the login again until the login screen has gone.
    ASSERT_TRUE(goneFromScreen("同意协议并登录"));
    control("shortcut 2");
    ASSERT_TRUE(expectOnScreen("林青岚"));
    click("下一步");
    ASSERT_TRUE(expectOnScreen("借款信息"));
    click("借款用途");
    click("扩大生产");
  }

  // The display's clients now, as the X server counts them; -1 without xrestop to ask it.
  static int displayClients() {
    if (support::commandOutput("command -v xrestop").empty()) return -1;
    return std::atoi(support::commandOutput("xrestop -b -m 1 2>/dev/null | grep -c res_base").c_str());
  }

  // The window program's open descriptors.
  int programDescriptors() const {
    const std::filesystem::path fds = "/proc/" + std::to_string(program_->pid()) + "/fd";
    std::error_code error;
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(fds, error),
                                          std::filesystem::directory_iterator()));
  }

  // The feedback box being edited, with Tk's windowing shell (`wish_`) at hand to own the clipboard as Tk
  // applications do.
  void openFeedbackBoxBesideTk() {
    wish_ = support::trimmed(support::commandOutput("command -v wish"));
    if (wish_.empty()) QINGLAN_SKIP_OR_FAIL_IN_CI("wish (Debian's tk) is not installed");
    openFeedbackBox();
  }
  std::string wish_;

  static constexpr const char* kRechargePage = "/front/account/submitRechargeApp";
  static constexpr const char* kWithdrawalPage = "/front/account/submitWithdrawalApp";
  static constexpr const char* kBidPage = "/front/invest/confirmInvestApp";
};

TEST_F(WindowTypingProgramTest, AmountsTypedWithAPointNeverReachThePartnersPageAsAnotherNumber) {
  openAccountTab();
  if (HasFatalFailure()) return;

  // Recharge: "60.5" is refused as it stands; two Backspaces leave 60, which the page is opened with.
  click("充值");
  ASSERT_TRUE(expectOnScreen("个人可用金额:12580.50元"));
  typeAndSeeItRefused("请输入金额(不低于50元)", "60.5", "确认", "请输入正确金额", kRechargePage, "moneyEn");
  click("60.5");
  xdotool("key BackSpace BackSpace");
  ASSERT_TRUE(expectOnScreen("60"));
  click("确认");
  ASSERT_TRUE(within([&] { return !amountsOpened(kRechargePage, "moneyEn").empty(); }))
      << program_->outputSoFar();
  EXPECT_EQ(amountsOpened(kRechargePage, "moneyEn"), std::vector<std::string>{"60"});
  // The web screen's close item returns to the form, whose back item to the tab.
  click("关闭");
  ASSERT_TRUE(expectOnScreen("个人可用金额:12580.50元"));
  click("返回");
  ASSERT_TRUE(expectOnScreen("青岚用户8866"));

  // Withdrawal: "100.5" is refused as it stands.
  click("取现");
  ASSERT_TRUE(expectOnScreen("确认取现"));
  typeAndSeeItRefused("请输入取现金额", "100.5", "确认取现", "请输入正确金额", kWithdrawalPage, "amountE");
  click("返回");
  ASSERT_TRUE(expectOnScreen("青岚用户8866"));

  // Bidding: "1000.5" is refused as it stands; 1000 opens the confirmation page.
  click("精选");
  ASSERT_TRUE(expectOnScreen("青岚季盈 QL-1021"));
  click("青岚季盈 QL-1021");
  ASSERT_TRUE(expectOnScreen("项目详情"));
  // The home row's own "立即投资" leaves the screen once the detail has moved in over it.
  ASSERT_TRUE(within([&] { return whereAll("立即投资").size() == 1; })) << control("where-all 立即投资");
  click("立即投资");
  ASSERT_TRUE(expectOnScreen("个人可用余额:12580.50"));
  typeAndSeeItRefused("起投金额100.00元", "1000.5", "立即投资", "输入的金额有误,请重新输入!", kBidPage,
                      "investAmountSign");
  click("1000.5");
  xdotool("key BackSpace BackSpace");
  ASSERT_TRUE(expectOnScreen("1000"));
  click("立即投资");
  ASSERT_TRUE(within([&] { return !amountsOpened(kBidPage, "investAmountSign").empty(); }))
      << program_->outputSoFar();
  EXPECT_EQ(amountsOpened(kBidPage, "investAmountSign"), std::vector<std::string>{"1000"});
}

// The loan request takes digits only: the point is refused with a notice that stays until it is answered,
// and what follows it is not typed meanwhile. The guarantee form's keyboard covers its submit bar until a
// click beside the inputs ends the editing.
TEST_F(WindowTypingProgramTest, ARefusedPointIsAnsweredAndAClickBesideTheInputsUncoversTheSubmitBar) {
  openLoanInformation();
  if (HasFatalFailure()) return;
  click("请输入借款金额");
  typeKeys("20.5");
  ASSERT_TRUE(expectOnScreen("这一栏不收“.”，它和另外1个字都没有输入。"));
  control("wait 5");
  ASSERT_TRUE(expectOnScreen("没有输入")) << "the notice stays until it is answered";
  click("好");
  ASSERT_TRUE(goneFromScreen("没有输入"));
  ASSERT_TRUE(expectOnScreen("20"));
  click("请输入借款期限");
  typeKeys("12");
  click("担保方式");
  click("保证担保");
  ASSERT_TRUE(expectOnScreen("担保人数"));
  click("请详细描述每个担保人的情况");
  typeKeys("two");
  ASSERT_TRUE(expectOnScreen("two"));
  // The grey background between the panel and the keyboard (216 points high on the 568-point screen).
  clickAt(160, 568 - 216 - 20);
  click("提交申请");
  ASSERT_TRUE(within([&] { return requestCount("3001") > 0; })) << "the submit bar took the click";
  const auto sent = server_.requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("loan_amount"), "20");
  EXPECT_EQ(sent[0].params.at("period"), "12");
  EXPECT_EQ(sent[0].params.at("g_user_describe"), "two");
}

// Tab goes from the phone field to the password field as the phone keyboard's next key does, and the phone
// field takes no letter: typed or pasted, it is refused with the notice. A pasted amount reaches the money
// form as typed, for the form's own check.
TEST_F(WindowTypingProgramTest, TabBetweenTheLoginFieldsLogsInAndPastesGoWhereTypingGoes) {
  openLoginPhoneField();
  if (HasFatalFailure()) return;
  typeKeys("1380000000");
  ASSERT_TRUE(expectOnScreen("1380000000"));
  typeKeys("q");
  ASSERT_TRUE(expectOnScreen("这一栏不收“q”，它没有输入。"));
  click("好");
  ASSERT_TRUE(goneFromScreen("没有输入"));
  control("clipboard abc");
  xdotool("key shift+Insert");
  ASSERT_TRUE(expectOnScreen("这一栏不收“a”，它和另外2个字都没有输入。"));
  click("好");
  ASSERT_TRUE(goneFromScreen("没有输入"));
  control("clipboard 0");
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen("13800000000"));
  xdotool("key Tab");
  typeKeys("qinglan123");
  ASSERT_TRUE(expectOnScreen("••••••••••")) << "the password field took the password, hidden";
  EXPECT_EQ(control("where 13800000000").rfind("ok ", 0), 0u) << "the phone field holds the number alone";
  click("同意协议并登录");
  ASSERT_TRUE(expectOnScreen("青岚用户8866"));

  click("充值");
  ASSERT_TRUE(expectOnScreen("个人可用金额:12580.50元"));
  click("请输入金额(不低于50元)");
  control("clipboard 60.5");
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen("60.5"));
  click("确认");
  ASSERT_TRUE(expectOnScreen("请输入正确金额"));
  EXPECT_TRUE(amountsOpened(kRechargePage, "moneyEn").empty()) << "nothing reached the partner's page";
}

// The address field is narrower than a long address: while the person types at its end, the end shows.
TEST_F(WindowTypingProgramTest, ALongAddressShowsTheCharacterTypedLast) {
  openLoanInformation();
  if (HasFatalFailure()) return;
  click("请输入借款金额");
  typeKeys("20");
  click("请输入借款期限");
  typeKeys("12");
  click("担保方式");
  click("财产抵押");
  click("请输入抵押物地址");
  const std::string start = "No. 88 Qinglan Road, Xihu, Hangzhou 310";
  ASSERT_EQ(start.size(), 39u);
  typeKeys(start + "1");
  ASSERT_TRUE(expectOnScreen(start + "1"));
  const auto first = folder_ / "ending-1.png";
  ASSERT_EQ(control("frame " + first.string()).rfind("ok ", 0), 0u);
  xdotool("key BackSpace");
  typeKeys("2");
  ASSERT_TRUE(expectOnScreen(start + "2"));
  const auto second = folder_ / "ending-2.png";
  ASSERT_EQ(control("frame " + second.string()).rfind("ok ", 0), 0u);
  const auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(bytes(first) != bytes(second)) << "the pictures differ only where the last character shows";
}

// The feedback box ends its editing on Enter; what the person types next still goes into it.
TEST_F(WindowTypingProgramTest, TypingAfterEnterInTheFeedbackBoxGoesBackIntoIt) {
  openFeedbackBox();
  if (HasFatalFailure()) return;
  typeKeys("slow");
  ASSERT_TRUE(expectOnScreen("slow"));
  xdotool("key Return");
  typeKeys(" payouts");
  ASSERT_TRUE(expectOnScreen("slow payouts"));
}

// A digit left out in the middle of a phone number goes in where a click puts the caret, and a typo in the
// hidden password goes with Left and Backspace: the login with the mended texts succeeds.
TEST_F(WindowTypingProgramTest, AMissingDigitGoesInWhereTheClickPutsTheCaretAndATypoGoesWithBackspace) {
  openLoginPhoneField();
  if (HasFatalFailure()) return;
  typeKeys("1300000000");
  ASSERT_TRUE(expectOnScreen("1300000000"));
  const auto end = pointsOf(control("caret"));
  ASSERT_EQ(end.size(), 1u) << control("caret");
  // Home puts the caret before the first digit; the digits are equally wide, so the place after "13" is
  // a fifth of the way to the end.
  xdotool("key Home");
  std::vector<std::pair<int, int>> start;
  ASSERT_TRUE(within([&] {
    start = pointsOf(control("caret"));
    return start.size() == 1 && start[0].first < end[0].first - 40;
  })) << control("caret");
  clickAt(start[0].first + (end[0].first - start[0].first) / 5, start[0].second);
  typeKeys("8");
  ASSERT_TRUE(expectOnScreen("13800000000")) << "the 8 went where the click put the caret, not at the start";
  xdotool("key Tab");
  typeKeys("qinglan1293");
  ASSERT_TRUE(expectOnScreen("•••••••••••"));
  xdotool("key Left BackSpace");
  ASSERT_TRUE(expectOnScreen("••••••••••")) << "Backspace took the character before the caret";
  click("同意协议并登录");
  ASSERT_TRUE(expectOnScreen("青岚用户8866")) << "the stand-in knows only the mended number and password";
}

// A selection made with Shift and the arrows is cut and pasted back where the caret goes, and what the
// input method composes shows at the caret until it commits.
TEST_F(WindowTypingProgramTest, ASelectionIsCutAndPastedAtTheCaretAndComposingShowsThere) {
  openFeedbackBox();
  if (HasFatalFailure()) return;
  typeKeys("payouts slow");
  ASSERT_TRUE(expectOnScreen("payouts slow"));
  xdotool("key shift+Left shift+Left shift+Left shift+Left ctrl+x BackSpace");
  ASSERT_TRUE(expectOnScreen("payouts"));
  xdotool("key Home ctrl+v");
  ASSERT_TRUE(expectOnScreen("slowpayouts")) << "the cut word came back at the caret";
  typeKeys(" ");
  ASSERT_TRUE(expectOnScreen("slow payouts"));
  ASSERT_EQ(control("preedit kuai").rfind("ok ", 0), 0u);
  ASSERT_TRUE(expectOnScreen("slow kuaipayouts")) << "the composing text shows at the caret";
  ASSERT_EQ(control("im-commit 快").rfind("ok ", 0), 0u);
  ASSERT_TRUE(expectOnScreen("slow 快payouts")) << "the commit takes the composing text's place";
  // A drag from the text's start to past its end selects all of it in the box too, which is cut whole.
  const auto end = caretAfter("ctrl+End", pointsOf(control("caret")));
  const auto start = caretAfter("ctrl+Home", {end});
  ASSERT_LT(start.first, end.first - 40);
  drag(start, {{(start.first + end.first) / 2, start.second}, {end.first + 20, end.second}});
  xdotool("key ctrl+x");
  ASSERT_TRUE(goneFromScreen("slow 快payouts"));
  typeKeys("X");
  ASSERT_TRUE(expectOnScreen("X")) << "the drag selected the whole text, and the cut left the box empty";
  typeKeys(" ");
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen("X slow 快payouts"));
}

// Enter in the phone field moves on to the password field as the phone's next key does: the password
// typed then is hidden there, never added to the number nor quoted by a notice. Enter in the last field
// ends the editing, and what is typed then goes nowhere.
TEST_F(WindowTypingProgramTest, APasswordTypedAfterEnterInThePhoneFieldGoesIntoThePasswordField) {
  openLoginPhoneField();
  if (HasFatalFailure()) return;
  typeKeys("13800000000");
  ASSERT_TRUE(expectOnScreen("13800000000"));
  xdotool("key Return");
  typeKeys("qinglan123");
  ASSERT_TRUE(expectOnScreen("••••••••••")) << "the password field took the password, hidden";
  EXPECT_EQ(control("where 13800000000").rfind("ok ", 0), 0u) << "the phone field holds the number alone";
  EXPECT_EQ(control("where 没有输入").rfind("failed ", 0), 0u) << "no notice, let alone one quoting it";
  xdotool("key Return");
  typeKeys("123456");
  click("同意协议并登录");
  ASSERT_TRUE(expectOnScreen("青岚用户8866")) << "the digits after the last Enter went into no field";
}

// GTK's own input method composes a character by its code (Ctrl+Shift+U, then the digits); a click that
// moves the caret ends the composition, so the next key types where the click put the caret.
TEST_F(WindowTypingProgramTest, AClickEndsWhatTheInputMethodComposes) {
  openFeedbackBox();
  if (HasFatalFailure()) return;
  typeKeys("ab");
  ASSERT_TRUE(expectOnScreen("ab"));
  const auto end = pointsOf(control("caret"));
  ASSERT_EQ(end.size(), 1u) << control("caret");
  xdotool("key Home");
  std::vector<std::pair<int, int>> start;
  ASSERT_TRUE(within([&] { return (start = pointsOf(control("caret"))).size() == 1 && start != end; }));
  xdotool("key End ctrl+shift+u 4 f 6 0");
  ASSERT_TRUE(expectOnScreen("abu4f60")) << "the input method composes at the caret";
  clickAt(start[0].first, start[0].second);
  typeKeys("x");
  ASSERT_TRUE(expectOnScreen("xab")) << "the key typed at the click, not into the composition";
}

// Pastes from owners that send a large text in parts (Tk) and from GTK arrive whole in the feedback box.
TEST_F(WindowTypingProgramTest, ALargePasteFromATkOrAGtkOwnerArrivesWhole) {
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  // Numbered words, so that a part lost, doubled or out of order shows.
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "%s%09d", i ? " " : "", i);
    text += word;
  }
  text += ".";
  ASSERT_EQ(text.size(), 60000u);
  {
    auto owner = clipboardOwner("words",
                                "set text [format %09d 0]\n"
                                "for {set i 1} {$i < 6000} {incr i} { append text \" \" [format %09d $i] }\n"
                                "append text .\n"
                                "clipboard clear\n"
                                "clipboard append $text\n");
    xdotool("key ctrl+v");
    ASSERT_TRUE(expectOnScreen(text)) << "all of Tk's text arrived";
  }
  xdotool("key ctrl+a Delete");
  ASSERT_TRUE(goneFromScreen(text));
  // The same words in another order, so that nothing left from Tk's paste passes for it.
  const std::string gtkText = text.substr(1000) + " " + text.substr(0, 999);
  ASSERT_EQ(gtkText.size(), text.size());
  ASSERT_EQ(control("clipboard " + gtkText).rfind("ok ", 0), 0u);
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen(gtkText)) << "all of GTK's text arrived";
}

// An owner that never sends its text: the paste ends with a notice, not in silence.
TEST_F(WindowTypingProgramTest, APasteThatNeverArrivesEndsWithANotice) {
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  auto owner = clipboardOwner("silent",
                              "proc answer {offset count} { exec sleep 60 }\n"
                              "selection handle -selection CLIPBOARD . answer\n"
                              "selection own -selection CLIPBOARD .\n");
  typeKeys("ab");
  ASSERT_TRUE(expectOnScreen("ab"));
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen("粘贴失败"));
  click("好");
  typeKeys("c");
  ASSERT_TRUE(expectOnScreen("abc"));
}

// An owner killed in the middle of sending a large text: the paste ends with its notice, which Escape
// answers without ending the editing, and the next paste, from another application, arrives.
TEST_F(WindowTypingProgramTest, AnOwnerKilledMidPasteLeavesTheNextPasteWorking) {
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  typeKeys("ab");
  ASSERT_TRUE(expectOnScreen("ab"));
  pasteFromAnOwnerKilledMidTransfer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(expectOnScreen("粘贴失败"));
  xdotool("key Escape");
  ASSERT_TRUE(goneFromScreen("粘贴失败")) << "Escape answers the notice";
  typeKeys("c");
  ASSERT_TRUE(expectOnScreen("abc")) << "the editing went on beneath the notice";
  pasteFromANewOwner("第二次粘贴到了", "abc第二次粘贴到了");
}

// A paste asked for again while the last still waits on an owner that died mid-transfer arrives at
// once, without waiting for the last to run out of time.
TEST_F(WindowTypingProgramTest, APasteAskedAgainWhileTheLastWaitsOnADeadOwnerArrives) {
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  pasteFromAnOwnerKilledMidTransfer();
  if (HasFatalFailure()) return;
  pasteFromANewOwner("又一次粘贴", "又一次粘贴");
  EXPECT_EQ(control("where 粘贴失败").rfind("failed ", 0), 0u) << "the first read was given up, not failed";
}

// Ctrl+V held (300 repeats) over an owner that never answers, and over one killed in the middle of
// sending: no paste connection outlives its read, so the client's descriptors and the display's clients
// come back to their count, one notice stands, another program opens the display, and a paste from a
// healthy owner arrives.
TEST_F(WindowTypingProgramTest, CtrlVHeldOverAHungOrADeadOwnerLeavesNoConnectionBehind) {
  if (displayClients() < 0) QINGLAN_SKIP_OR_FAIL_IN_CI("xrestop (Debian's xrestop) is not installed");
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* what;
    const char* tcl;
    bool killedMidTransfer;
  };
  const Case cases[] = {
      {"hung", "proc answer {offset count} { exec sleep 600 }\n", false},
      {"dead",
       "set text [string repeat {青岚abcdefgh} 20000]\n"
       "proc answer {offset count} {\n"
       "  if {$offset > 0} { puts stalled; flush stdout; after 600000 }\n"
       "  return [string range $::text $offset [expr {$offset + $count - 1}]]\n"
       "}\n",
       true},
  };
  const int descriptors = programDescriptors();
  const int clients = displayClients();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = clipboardOwner(c.what, std::string(c.tcl) +
                                            "selection handle -selection CLIPBOARD . answer\n"
                                            "selection own -selection CLIPBOARD .\n");
    if (c.killedMidTransfer) {
      xdotool("key ctrl+v");
      ASSERT_TRUE(owner->waitForText("stalled", 60)) << "the transfer began: " << owner->outputSoFar();
      owner->stopWith(SIGKILL, 30);
    }
    xdotool("key --repeat 300 --repeat-delay 2 ctrl+v");
    ASSERT_TRUE(expectOnScreen("粘贴失败"));
    EXPECT_EQ(whereAll("粘贴失败").size(), 1u) << "one notice stands";
    EXPECT_TRUE(within([&] { return programDescriptors() == descriptors; }))
        << programDescriptors() << " descriptors, " << descriptors << " before";
    // The hung owner is one more client; the one killed has left, as has the last case's.
    const int clientsAfter = clients + (c.killedMidTransfer ? 0 : 1);
    EXPECT_TRUE(within([&] { return displayClients() == clientsAfter; }))
        << displayClients() << " clients of the display, " << clientsAfter << " expected";
    EXPECT_FALSE(support::commandOutput("xdotool getdisplaygeometry 2>/dev/null").empty())
        << "another program opens the display";
    xdotool("key Escape");
    ASSERT_TRUE(goneFromScreen("粘贴失败"));
  }
  pasteFromANewOwner("好的粘贴", "好的粘贴");
}

// The bound on a paste counts characters, not bytes: 70,000 Chinese characters bring 65,536, and the
// notice counts the rest.
TEST_F(WindowTypingProgramTest, APasteBringsItsFirst65536CharactersWhateverTheirBytes) {
  openFeedbackBoxBesideTk();
  if (IsSkipped() || HasFatalFailure()) return;
  auto owner = clipboardOwner("chinese", "clipboard clear\nclipboard append [string repeat 岚 70000]\n");
  xdotool("key ctrl+v");
  ASSERT_TRUE(expectOnScreen("粘贴的文字太长，最后4464个字没有输入。"));
}

}  // namespace
