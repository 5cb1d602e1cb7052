/*
 * Plays scripts against the whole application, launched with its registered screens, and checks
 * where they leave it. A test hands its lines to play, then looks behind the script at the tab
 * frame, the controller in front, the alerts or the files written. Scripts within a test build on
 * each other, since the application and its clock go on from one play to the next. Tests that need
 * a user or an escrow account set that session state before the script line that depends on it.
 */
#include "app/ScriptRunner.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "borrow/UserMessageVCtr.h"
#include "content/SystemMessageViewController.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "invest/FinancialDetailsViewController.h"
#include "invest/calculateView.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/PushService.h"
#include "platform/services/ShareService.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextView.h"
#include "shell/AppDelegate.h"
#include "shell/GuideViewController.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ShellRouting.h"
#include "support/AppFixture.h"

namespace {

class ScriptRunnerTest : public support::AppFixture {
 protected:
  // The base class is set up first, then shots_ is placed under its data directory. The screens
  // are registered before the launch, so the application has their makers from its first screen
  // on.
  void SetUp() override {
    support::AppFixture::SetUp();
    shots_ = dataDir_ / "shots";
    // The application as the program runs it, with every screen built so far.
    registerScreens();
    launch();
  }

  // A text that does not parse is reported with the parser's error and never run. Each call makes
  // a new runner, so line numbers in a failure start again at 1 and out_ holds the last run alone.
  int play(const std::string& text) {
    auto parsed = Script::parse(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    if (!parsed.ok()) return -1;
    out_.str({});
    return ScriptRunner(shots_.string(), out_).run(*parsed.script);
  }

  // "10086", whose escrow account opens the loan application with the personal data preset.
  void logInWithEscrowAccount() {
    logIn("10086");
    // The personal page asks for the record of the user the session holds.
    auto record = std::make_shared<UserInfo>();
    // The record made here is given nothing but the id, the same one the login used.
    record->setUserId("10086");
    UserInfoHolder::setUserInfo(record);
    AppDefaultUtil::sharedInstance().setBankAccount(true);
  }

  // The frame may be the window's root itself or the first controller of a navigation stack at the
  // root, so both are tried. Any other root gives null, which is why tests assert the frame before
  // they rely on it.
  std::shared_ptr<RootTabBarViewController> tabFrame() const {
    auto root = delegate_->window()->rootViewController();
    if (auto frame = std::dynamic_pointer_cast<RootTabBarViewController>(root)) return frame;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
      return std::dynamic_pointer_cast<RootTabBarViewController>(navigation->viewControllers().front());
    }
    return nullptr;
  }

  std::filesystem::path shots_;
  std::ostringstream out_;
};

TEST_F(ScriptRunnerTest, TapsTabsAndWritesShotsOfTheScreen) {
  ASSERT_EQ(play("expect 精选\ntap 投资\nshot market\ntap 我\nshot account.png"), ScriptRunner::kSuccess)
      << out_.str();
  ASSERT_TRUE(tabFrame());
  EXPECT_EQ(tabFrame()->selectedIndex(), 2);
  // The shot named market gets the ending .png added, while account.png keeps the one it has.
  for (const char* name : {"market.png", "account.png"}) {
    std::ifstream png(shots_ / name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, sizeof magic);
    // A PNG file starts with one byte that is no letter, followed by the letters PNG, so three
    // characters are compared from the second byte on. A file that was not written leaves the
    // zeros in the buffer and fails here.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
  }
  EXPECT_NE(out_.str().find((shots_ / "market.png").string()), std::string::npos) << out_.str();
}

TEST_F(ScriptRunnerTest, AFailedExpectStopsTheScriptAndPrintsTheScreen) {
  EXPECT_EQ(play("tap 投资\nexpect 不在屏幕上的字\ntap 我"), ScriptRunner::kFailed);
  // A failure prints three things: the reason, the number of the line counted from 1, and the
  // texts on screen, each indented by two spaces.
  EXPECT_NE(out_.str().find("\"不在屏幕上的字\" did not come on screen"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("line 2 failed; on screen:"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("  精选"), std::string::npos) << out_.str();
  // The line after the failure never ran.
  EXPECT_EQ(tabFrame()->selectedIndex(), 1);
}

TEST_F(ScriptRunnerTest, ATapOrTypeThatCannotActFailsWithTheReason) {
  EXPECT_EQ(play("tap 没有这个按钮"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("tap: "), std::string::npos) << out_.str();
  // Nothing was tapped that takes text, so the digits have no field to go to. The failed tap
  // before it does not keep this script from running.
  EXPECT_EQ(play("type 13800000000"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("no text input is being edited"), std::string::npos) << out_.str();
}

TEST_F(ScriptRunnerTest, SwipesMoveTheTabbedListsAndRefuseWhenNothingMoves) {
  // Swiped left the products give way to the transfer market; swiped right they come back.
  ASSERT_EQ(play("tap 投资\nswipe left\nexpect 青岚季盈 QL-0988 债权"), ScriptRunner::kSuccess) << out_.str();
  ASSERT_EQ(play("swipe right"), ScriptRunner::kSuccess) << out_.str();
  // The swipe right has to take the transfer market away again, not merely succeed.
  EXPECT_FALSE(driver().showsText("青岚季盈 QL-0988 债权"));

  ASSERT_EQ(play("tap 我"), ScriptRunner::kSuccess) << out_.str();
  // Nothing on the Me tab moves sideways, and a swipe without effect must fail, or a script would
  // go on as if the list had changed.
  EXPECT_EQ(play("swipe left"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("swipe: nothing on screen moves when swiped left"), std::string::npos)
      << out_.str();
}

TEST_F(ScriptRunnerTest, PictureOnlyButtonsAreTappedByTheirLabels) {
  // The detail takes its title from its answer; its bar with the calculator comes a moment later.
  ASSERT_EQ(
      play(
          "tap 投资\nexpect 青岚季盈 QL-1021\ntap 青岚季盈 QL-1021\nwait 1\nexpect 青岚季盈 QL-1021\nwait 1"),
      ScriptRunner::kSuccess)
      << out_.str();
  // The row in the list and the title of the detail show the same text, so the expect lines alone
  // could pass on the list; the type of the controller shows that the detail is open.
  ASSERT_TRUE(driver().topControllerAs<FinancialDetailsViewController>());
  ASSERT_EQ(play("tap 返回\nwait 1"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_FALSE(driver().topControllerAs<FinancialDetailsViewController>());
  // The way is taken again from the list the back button returned to, this time on to the
  // calculator button, which is also found by its label.
  ASSERT_EQ(
      play("tap 青岚季盈 QL-1021\nwait 1\nexpect 青岚季盈 QL-1021\nwait 1\ntap 计算器\nexpect 收益计算"),
      ScriptRunner::kSuccess)
      << out_.str();
}

TEST_F(ScriptRunnerTest, ATapOnTheCalculatorsFieldKeepsItOpenForTheTyping) {
  ASSERT_EQ(
      play("tap 投资\nexpect 青岚季盈 QL-1021\ntap 青岚季盈 QL-1021\nwait 1\nexpect 青岚季盈 QL-1021\nwait "
           "1\ntap 计算器\ntap 请输入理财金额\ntype 10000\nexpect 收益计算"),
      ScriptRunner::kSuccess)
      << out_.str();
  auto detail = driver().topControllerAs<FinancialDetailsViewController>();
  // Asserted and not merely expected, because the lines below reach through both pointers.
  ASSERT_TRUE(detail && detail->calculate());
  EXPECT_EQ(detail->calculate()->calculateField()->text(), "10000");
  // The total being filled in shows that the typing reached the calculation; its value is not
  // checked here.
  EXPECT_FALSE(detail->calculate()->TotalNumber()->text().empty());
}

TEST_F(ScriptRunnerTest, AFailedTapListsTheScreenOnceWithEachTextOnOneLine) {
  // The label is added to the window itself, over whatever screen is in front, and its text has a
  // line break that would split an entry of the printed list.
  auto note = ui::Label::create(ui::Rect(10, 200, 300, 60));
  note->setNumberOfLines(0);
  note->setText("第一行\n第二行");
  delegate_->window()->addSubview(note);
  EXPECT_EQ(play("tap 没有这个按钮"), ScriptRunner::kFailed);
  const std::string out = out_.str();
  EXPECT_NE(out.find("tap: no visible view shows \"没有这个按钮\"\n"), std::string::npos) << out;
  // The break is printed as a space, so the whole label takes one indented line.
  EXPECT_NE(out.find("\n  第一行 第二行\n"), std::string::npos) << out;
  // The first and the last place of the word are the same, which they could not be if the screen
  // were listed twice.
  EXPECT_EQ(out.find("精选"), out.rfind("精选")) << out;
}

TEST_F(ScriptRunnerTest, APushArrivesAsAnAlertWhoseButtonsTheScriptTaps) {
  // Everything after the command word is the payload, spaces included, written as the JSON a push
  // carries.
  ASSERT_EQ(play("push {\"aps\": {\"alert\": \"新标上线\"}, \"type\": 1, \"id\": 12}\nexpect 新标上线"),
            ScriptRunner::kSuccess)
      << out_.str();
  ASSERT_FALSE(driver().alerts().empty());
  EXPECT_EQ(driver().alerts().front().title, AppDelegate::kPushAlertTitle);
  // The alert's button is tapped by its title like a control of a screen, and the tap must close
  // the alert.
  ASSERT_EQ(play("tap 取消"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(ScriptRunnerTest, WaitMovesTheManualClockAndOpenUrlRoutesOurLinks) {
  const double before = clock().now();
  ASSERT_EQ(play("wait 4"), ScriptRunner::kSuccess);
  // The clock moves by the four seconds asked for and by nothing more, so scripts can count on the
  // time they wait.
  EXPECT_DOUBLE_EQ(clock().now() - before, 4.0);

  bool opened = false;
  // The maker for the registration screen is replaced by one that notes the call and returns a
  // plain controller, so the link's route is checked without the real form.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::registration, [&](const Json&) {
    opened = true;
    return ui::ViewController::create();
  });
  ASSERT_EQ(play("open-url zuvodozude://quendaldaiios$$ABC123"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_TRUE(opened);
  // The words after the command do not form an address, so the line fails instead of being passed
  // over.
  EXPECT_EQ(play("open-url not an address"), ScriptRunner::kFailed);
}

TEST_F(ScriptRunnerTest, PicksAPhotoInThePickerOnScreenAndChoosesAShareTarget) {
  const auto album = dataDir_ / "album";
  std::filesystem::create_directories(album);
  // The picture is wider than it is high, so that a square cut from it can be told from the whole.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 80);
  cairo_surface_write_to_png(picture, (album / "me.png").c_str());
  cairo_surface_destroy(picture);
  services::PhotoAlbum::setDirectory(album);
  struct Recorder : services::ImagePickerControllerDelegate {
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        services::ImagePickerController& picker, const services::ImagePickerMediaInfo& info) override {
      edited = info.editedImage;
      // The delegate closes the picker, so the share sheet shown later in this test does not have
      // to open over it.
      picker.dismissViewController(true);
    }
    std::shared_ptr<ui::Image> edited;
  };
  auto recorder = std::make_shared<Recorder>();
  auto picker = services::ImagePickerController::create();
  picker->setAllowsEditing(true);
  picker->setDelegate(recorder);
  driver().topController()->presentViewController(picker, false);

  // A name the album does not hold fails and leaves the picker open, so the next script can still
  // pick from it.
  EXPECT_EQ(play("pick-photo nobody.png"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("pick-photo: "), std::string::npos) << out_.str();
  ASSERT_EQ(play("pick-photo me.png"), ScriptRunner::kSuccess) << out_.str();
  ASSERT_TRUE(recorder->edited);
  // With editing allowed the picture is cut to a square on its shorter side: 120 by 80 becomes 80
  // by 80.
  EXPECT_EQ(recorder->edited->size(), (ui::Size{80, 80}));

  EXPECT_EQ(play("share-target 微信"), ScriptRunner::kFailed) << "no sheet on screen";
  std::vector<services::ShareState> heard;
  services::ShareService::shared().showShareActionSheet(
      {"text", {}, "http://127.0.0.1:8808/r/1", "青岚贷理财"},
      [&](services::SharePlatform, services::ShareState state) { heard.push_back(state); });
  ASSERT_EQ(play("share-target 取消"), ScriptRunner::kSuccess) << out_.str();
  // Choosing 取消 is reported to the handler once, as the state cancel.
  EXPECT_EQ(heard, std::vector<services::ShareState>{services::ShareState::cancel});
  // The directory belongs to the album as a whole and not to this picker, so it is reset before
  // other tests use it.
  services::PhotoAlbum::setDirectory({});
}

// The pick lists open on a layer over the whole window; a row is tapped where it is drawn.
TEST_F(ScriptRunnerTest, TapPicksTheRowOfAListOnALayerOverTheWindow) {
  logInWithEscrowAccount();
  ASSERT_EQ(play("expect 精选\nshortcut 2\nwait 1\nexpect 林青岚"), ScriptRunner::kSuccess) << out_.str();
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabFrame()->presentedViewController());
  ASSERT_TRUE(presented);
  auto step1 = std::dynamic_pointer_cast<UserMessageVCtr>(presented->viewControllers().front());
  ASSERT_TRUE(step1);
  struct Case {
    int tag;
    const char* row;
  };
  // 福州市 is a city of 福建省, so the province is chosen before it. The first box comes round again at
  // the end with another row, to show that a choice already made can be changed.
  const Case cases[] = {{UserMessageVCtr::kMarriage, "离异"},
                        {UserMessageVCtr::kProvince, "福建省"},
                        {UserMessageVCtr::kCity, "福州市"},
                        {UserMessageVCtr::kMarriage, "未婚"}};
  for (const auto& c : cases) {
    // A box is tapped by the word combo followed by its tag. The waits on both sides of the row's
    // tap let the list open and then close.
    const std::string combo = "combo" + std::to_string(c.tag);
    ASSERT_EQ(play("tap " + combo + "\nwait 1\ntap " + c.row + "\nwait 1"), ScriptRunner::kSuccess)
        << c.row << "\n"
        << out_.str();
    EXPECT_EQ(step1->comboBoxWithTag(c.tag)->labelText(), c.row);
    EXPECT_FALSE(step1->comboBoxWithTag(c.tag)->isOpen()) << c.row;
  }
}

TEST_F(ScriptRunnerTest, ShortcutSendsTheFramesActionWhichNoControlSends) {
  AppDefaultUtil::sharedInstance().setBankAccount(true);
  // The number after shortcut is the index of the frame's button, and the first step of the loan
  // application must come up in a stack presented over the tabs.
  ASSERT_EQ(play("expect 精选\nshortcut 2\nwait 1\nexpect 申请借款"), ScriptRunner::kSuccess) << out_.str();
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabFrame()->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<UserMessageVCtr>(presented->viewControllers().front()));
}

}  // namespace

namespace {

// The Me tab's message action has no control; the command sends it to the tab on screen, which must be
// there (its login state is what it read when it appeared).
TEST_F(ScriptRunnerTest, MessagesSendsTheMeTabsMessageActionOnlyWhileTheTabIsOnScreen) {
  // The application starts on 精选, so the command has no Me tab to send to and the script must stop
  // with advice on what to tap.
  ASSERT_EQ(play("expect 精选\nmessages"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("messages: the Me tab is not on screen; tap 我 first"), std::string::npos)
      << out_.str();

  logIn();
  auto record = std::make_shared<UserInfo>();
  record->setUserId("1021");
  record->setIsLogin("1");
  // The record is in place before 我 is tapped, because the tab reads the login state as it
  // appears; set later, it would not be seen by the action.
  UserInfoHolder::setUserInfo(record);
  ASSERT_EQ(play("tap 我\nmessages\nexpect 系统消息"), ScriptRunner::kSuccess) << out_.str();
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabFrame()->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<SystemMessageViewController>(presented->viewControllers().front()));
}

// The guarantee form's description ends editing on return instead of breaking its line: the key was
// pressed all the same, and the script goes on.
TEST_F(ScriptRunnerTest, AReturnThatEndsEditingOfAMultiLineInputIsPressed) {
  logInWithEscrowAccount();
  // The steps follow the form: the description of the guarantors is tapped after 保证担保 is chosen
  // and 担保人数 has come on screen. Each tap on a field moves the editing there, so every type goes
  // to the field tapped last. The shot after return is there to prove that the script went past
  // that line.
  ASSERT_EQ(
      play("expect 精选\nshortcut 2\nexpect 林青岚\ntap 下一步\nexpect 借款信息\ntap 借款用途\ntap 扩大生产\n"
           "tap 请输入借款金额\ntype 20\ntap 请输入借款期限\ntype 12\ntap 担保方式\ntap 保证担保\n"
           "expect 担保人数\ntap 请详细描述每个担保人的情况\ntype 两位担保人\nreturn\nshot after-return"),
      ScriptRunner::kSuccess)
      << out_.str();
  // The view is looked up by the text as typed, so a line break added by the return key would show
  // up here.
  auto described = driver().findAs<ui::TextView>("两位担保人");
  ASSERT_TRUE(described) << "the description keeps its text, without a line break";
  EXPECT_FALSE(described->isFirstResponder());
  EXPECT_NE(out_.str().find("after-return.png"), std::string::npos) << "the script went on: " << out_.str();

  // With nothing being edited, the key has nowhere to go: the line fails and says why.
  EXPECT_EQ(play("return"), ScriptRunner::kFailed);
  // The reason stands directly above the number of the failing line, which is 1 because this is a
  // script of its own.
  EXPECT_NE(out_.str().find("return: no text input is being edited; tap one first\nline 1 failed"),
            std::string::npos)
      << out_.str();
}

}  // namespace
