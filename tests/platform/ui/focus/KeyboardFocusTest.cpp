/*
 * Drives the keyboard focus with simulated keys and compares what follows with tables of expected
 * results. The form's fixture counts button presses, and the tables run against that form bare,
 * against pop-ups over it, and against a screen with a live web page. A parameterised test brings
 * the focus to a starting state, sends the keys or other acts with a step of time after each, then
 * checks the focused label and the counters or records kept in the fixture. The single tests at
 * the end cover alerts, arrow keys, long lists and the painting of the focus ring.
 */
#include "platform/ui/focus/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/StillWebEngine.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/TabBar.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/web/WebView.h"

namespace ui {
namespace {

using Key = KeyboardFocus::Key;

// A form as the screens have them: a back arrow, two fields, a note, the button that sends, and a
// button that cannot be used yet.
class KeyboardFocusTest : public ::testing::AppTest {
 protected:
  // Builds the screen from top to bottom in the order Tab is expected to visit it: 返回, 手机号, 密码,
  // 登录. The tables' wrap-round rows depend on 返回 staying the first usable control and 登录 the last.
  void SetUp() override {
    AppTest::SetUp();
    auto screen = ViewController::make<ViewController>();
    auto view = screen->view();
    back_ = Button::create(Rect(0, 20, 44, 44));
    back_->setAccessibilityLabel("返回");
    back_->setAccessibilityTraits(AccessibilityTrait::button | AccessibilityTrait::backButton);
    back_->addAction([this](Control&) { ++backs_; }, ControlEvents::touchUpInside);
    phone_ = TextField::create(Rect(20, 100, 280, 40));
    phone_->setPlaceholder("手机号");
    password_ = TextField::create(Rect(20, 150, 280, 40));
    password_->setPlaceholder("密码");
    password_->setSecureTextEntry(true);
    // The note lies between 密码 and 登录 and takes no focus: Shift+Tab from 登录 is expected to land on
    // 密码, not here.
    auto note = Label::create(Rect(20, 200, 280, 20));
    note->setText("密码为6-16位");
    login_ = Button::create(Rect(20, 240, 280, 44));
    login_->setTitleForState("登录", ControlState::normal);
    login_->addAction([this](Control&) { ++logins_; }, ControlEvents::touchUpInside);
    auto later = Button::create(Rect(20, 300, 280, 44));
    later_ = later;
    later->setTitleForState("注册", ControlState::normal);
    // Disabled on purpose: it comes after 登录 in the order, so Shift+Tab from nowhere must skip it
    // and stop at 登录.
    later->setEnabled(false);
    // The element type is spelled out because the braces mix buttons, fields and a label, from
    // which no common type could be deduced.
    for (auto v : std::vector<std::shared_ptr<View>>{back_, phone_, password_, note, login_, later})
      view->addSubview(v);
    showInWindow(screen);
  }

  std::string focused() {
    auto e = driver().focusedElement();
    return e ? e->label : std::string("<none>");
  }
  std::string edited() {
    auto* view = Responder::currentFirstResponderView();
    return view ? accessibilityLabelOf(*view) : std::string("<none>");
  }

  std::shared_ptr<Button> back_;
  std::shared_ptr<TextField> phone_;
  std::shared_ptr<TextField> password_;
  std::shared_ptr<Button> login_;
  std::weak_ptr<Button> later_;
  int backs_ = 0;
  int logins_ = 0;
};

// One row of the table in KeyboardFocus.h: where the focus is, the key, and what comes of it.
struct Row {
  // Becomes part of the test's name, so it must be unique within the table and made of letters and
  // digits only.
  const char* name;
  std::function<void(::testing::Driver&)> before;  // brings the focus to the state of the row
  Key key;
  // What pressKey must return. False stands for a key the focus left alone, as with Enter in a
  // field that is being edited.
  bool did;
  const char* focusedAfter;
  const char* editedAfter;
  // Total presses of 返回 and 登录 over the whole test, those made while reaching the starting state
  // included. Both counters start at zero, as each test gets a fresh fixture.
  int backs;
  int logins;
};

// Makes a step that tabs to the control with this label. Reaching a field this way also begins its
// editing, which is how the Editing rows get their state. The pointer is captured as it is, so
// pass a string literal. A failed assertion leaves only the lambda, and the test body runs on.
std::function<void(::testing::Driver&)> focusOn(const char* label) {
  return [label](::testing::Driver& driver) { ASSERT_TRUE(driver.tabTo(label)); };
}
// For rows that start with no focus at all.
void nothing(::testing::Driver&) {}

// Takes the table's parameter through the interface, so that the plain tests below can use the
// same form without one.
class KeyboardFocusRows : public KeyboardFocusTest, public ::testing::WithParamInterface<Row> {};

TEST_P(KeyboardFocusRows, KeyActsAsTheTableSays) {
  const Row& row = GetParam();
  // The starting state has to be reached before the key whose result is checked, since only that
  // one press is compared with the row.
  row.before(driver());
  EXPECT_EQ(driver().pressKey(row.key), row.did);
  driver().advance(1);
  EXPECT_EQ(focused(), row.focusedAfter);
  EXPECT_EQ(edited(), row.editedAfter);
  EXPECT_EQ(backs_, row.backs);
  EXPECT_EQ(logins_, row.logins);
}

// The Control and Editing rows differ in whether the focused control is a field. With 登录 focused,
// Escape goes to the back arrow (backs 1). With 密码 being edited, the same key only ends the
// editing (backs 0) and the focus stays. Tab from 登录 wraps to 返回, as the only button after it is
// disabled.
INSTANTIATE_TEST_SUITE_P(
    States, KeyboardFocusRows,
    ::testing::Values(
        Row{"NoneTabGoesToTheFirstControl", nothing, Key::tab, true, "返回", "<none>", 0, 0},
        Row{"NoneShiftTabGoesToTheLastUsableControl", nothing, Key::backtab, true, "登录", "<none>", 0, 0},
        Row{"NoneEnterDoesNothing", nothing, Key::activate, false, "<none>", "<none>", 0, 0},
        Row{"NoneEscapePressesTheBackArrow", nothing, Key::escape, true, "<none>", "<none>", 1, 0},
        Row{"NoneArrowDoesNothing", nothing, Key::down, false, "<none>", "<none>", 0, 0},
        Row{"ControlTabBeginsTheEditingOfTheNextField", focusOn("返回"), Key::tab, true, "手机号", "手机号",
            0, 0},
        Row{"ControlTabRoundTheEnd", focusOn("登录"), Key::tab, true, "返回", "<none>", 0, 0},
        Row{"ControlShiftTabToThePreviousField", focusOn("登录"), Key::backtab, true, "密码", "密码", 0, 0},
        Row{"ControlEnterPressesIt", focusOn("登录"), Key::activate, true, "登录", "<none>", 0, 1},
        Row{"ControlEscapePressesTheBackArrow", focusOn("登录"), Key::escape, true, "登录", "<none>", 1, 0},
        Row{"ControlArrowOutsideAGroupDoesNothing", focusOn("登录"), Key::up, false, "登录", "<none>", 0, 0},
        Row{"EditingTabMovesTheEditing", focusOn("手机号"), Key::tab, true, "密码", "密码", 0, 0},
        Row{"EditingTabToAButtonEndsTheEditing", focusOn("密码"), Key::tab, true, "登录", "<none>", 0, 0},
        Row{"EditingEnterIsTheInputsOwn", focusOn("密码"), Key::activate, false, "密码", "密码", 0, 0},
        Row{"EditingEscapeEndsTheEditingOnly", focusOn("密码"), Key::escape, true, "密码", "<none>", 0, 0},
        Row{"EditingArrowIsTheInputsOwn", focusOn("手机号"), Key::down, false, "手机号", "手机号", 0, 0}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// What a pop-up on screen heard: the buttons pressed on it, by title.
class Heard : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  // Records the title and not the index, so the expected lists read as what a person pressed and
  // don't depend on how an alert or a sheet numbers its buttons.
  void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
    pressed.push_back(alert.buttonTitleAtIndex(index));
  }
  void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override {
    pressed.push_back(sheet.buttonTitleAtIndex(index));
  }
  // In order of arrival. The window's panel writes here too, so one list serves every kind of
  // pop-up.
  std::vector<std::string> pressed;
};

// A panel in a window of its own over every screen, as the calculator is: a dim over the whole screen
// that closes it when tapped, a field and a button on the panel.
class Panel : public View {
 public:
  // Keeps a reference to the caller's list, which must outlive the panel.
  explicit Panel(std::vector<std::string>& pressed) : pressed_(pressed) {}
  bool isAccessibilityModalByDefault() const override { return true; }
  // Returns true to say that Escape was dealt with here. The recorded word tells this way of
  // closing from a tap on the dim.
  bool accessibilityPerformEscape() override {
    close("Escape");
    return true;
  }
  // Notes the way of closing first, then hides the window without destroying it, so a test can
  // still ask it whether it is hidden. A panel that is in no window only leaves the note.
  void close(const std::string& how) {
    pressed_.push_back(how);
    if (auto w = window()) w->setHidden(true);
  }

 private:
  std::vector<std::string>& pressed_;
};

enum class PopUp { alert, sheet, pickList, window };
// A key, or a click on the screen's back arrow, which the pop-up covers.
enum class Act { tab, backtab, enter, escape, clickOutside };

// One row of the table in KeyboardFocus.h for a pop-up: the pop-up opened over the screen with the focus
// on 登录, the keys and clicks, and what comes of them.
struct PopUpRow {
  const char* name;
  PopUp popUp;
  // Played in order, with a step of time after each.
  std::vector<Act> acts;
  bool upAfter;
  const char* focusedAfter;
  std::vector<std::string> pressed;  // on the pop-up, in order
};

class KeyboardFocusPopUpRows : public KeyboardFocusTest, public ::testing::WithParamInterface<PopUpRow> {
 protected:
  // Shows one pop-up of the given kind and keeps it in the matching member, which isUp reads
  // later. It runs the driver until idle, so the acts that follow meet a pop-up that has settled.
  void open(PopUp kind) {
    switch (kind) {
      case PopUp::alert:
        // Two buttons, with 取消 first in Tab order: three Tabs give 取消, 确定, 取消, and a single
        // Shift+Tab gives 确定.
        alert_ = AlertView::create("提示", "确定离开吗？", heard_, "取消", {"确定"});
        alert_->show();
        break;
      case PopUp::sheet:
      case PopUp::pickList: {
        // A page's pick list is a sheet of its options over the page.
        auto over = login_->superview();
        // Differs from the plain sheet only in the view it is shown from: a page inside the screen
        // in place of the screen's own view. The same keys must be held in both cases.
        if (kind == PopUp::pickList) {
          auto page = View::create(Rect(0, 64, 320, 455));
          over->addSubview(page);
          over = page;
        }
        // The options come before 取消 in Tab order, so four Tabs give 招商银行, 工商银行, 取消 and 招商银行
        // again.
        sheet_ = ActionSheet::create("", heard_, std::string("取消"), std::nullopt, {"招商银行", "工商银行"});
        sheet_->showInView(over);
        break;
      }
      case PopUp::window: {
        window_ = Window::create(Screen::main().bounds());
        window_->setWindowLevel(Window::kLevelStatusBar);
        window_->setHidden(false);
        // The panel writes into the list that heard_ owns, so what it records can be compared in
        // the same way as the titles from an alert or a sheet.
        auto panel = std::make_shared<Panel>(heard_->pressed);
        panel->setFrame(Rect(15, 104, 290, 174));
        auto amount = TextField::create(Rect(10, 10, 270, 40));
        amount->setPlaceholder("金额");
        auto ok = Button::create(Rect(10, 100, 270, 44));
        ok->setTitleForState("算", ControlState::normal);
        // Only records the press and leaves the window open, which is why the row that presses 算
        // expects the pop-up to be still up.
        ok->addAction([this](Control&) { heard_->pressed.push_back("算"); }, ControlEvents::touchUpInside);
        panel->addSubview(amount);
        panel->addSubview(ok);
        window_->addSubview(panel);
        // The recogniser sits on the window, which fills the screen, so it hears taps that fall
        // outside the panel. It holds the panel weakly so as not to keep it alive, and a tap after
        // the panel has gone does nothing.
        auto dim = TapGestureRecognizer::create();
        dim->addAction([weak = std::weak_ptr(panel)](GestureRecognizer&) {
          if (auto p = weak.lock()) p->close("dim");
        });
        window_->addGestureRecognizer(dim);
        break;
      }
    }
    driver().runUntilIdle();
  }

  // Each kind is asked in its own way. Call open with the same kind first: sheet_ and window_ are
  // null until then and are used here unchecked.
  bool isUp(PopUp kind) const {
    switch (kind) {
      case PopUp::alert:
        return !AlertView::visibleAlerts().empty();
      case PopUp::sheet:
      case PopUp::pickList:
        return sheet_->isVisible();
      case PopUp::window:
        return !window_->isHidden();
    }
    // Each named kind has returned above; this gives the function a result on the path after the
    // switch.
    return false;
  }

  // A click on the back arrow beneath the pop-up, through the front-most window that takes it, as the
  // window's is.
  void clickOutside() {
    // The arrow is 44 by 44, so its middle is (22, 22) in its own coordinates. It is converted
    // once, and the same point is then tried on each window.
    const Point at =
        back_->convertPointToView(Point{back_->bounds().midX(), back_->bounds().midY()}, nullptr);
    auto windows = Application::shared().windows();
    // Goes from the last window to the first, as the front-most is at the end. Hidden windows and
    // those that don't hit at the point are passed over. The return matters: without it the tap
    // would also reach the windows beneath, and the back arrow could be pressed through the
    // pop-up.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if ((*it)->isHidden() || !(*it)->hitTest(at)) continue;
      sendTap(*it, at);
      return;
    }
  }

  // Declared before window_, so it is released after it: the panel in that window refers to the
  // list inside this object.
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
  std::shared_ptr<AlertView> alert_;
  std::shared_ptr<ActionSheet> sheet_;
  std::shared_ptr<Window> window_;
};

TEST_P(KeyboardFocusPopUpRows, APopUpHoldsTheKeysAsTheTableSays) {
  const PopUpRow& row = GetParam();
  // The focus and its ring must be on 登录 before the pop-up opens, or the check that the ring goes
  // away would pass without showing anything.
  ASSERT_TRUE(driver().tabTo("登录"));
  ASSERT_TRUE(KeyboardFocus::shared().ringFrame());
  open(row.popUp);
  ASSERT_TRUE(isUp(row.popUp));
  EXPECT_FALSE(KeyboardFocus::shared().ringFrame()) << "no ring on the control the pop-up covers";
  for (Act act : row.acts) {
    switch (act) {
      case Act::tab:
        driver().pressKey(Key::tab);
        break;
      case Act::backtab:
        driver().pressKey(Key::backtab);
        break;
      case Act::enter:
        driver().pressKey(Key::activate);
        break;
      case Act::escape:
        driver().pressKey(Key::escape);
        break;
      case Act::clickOutside:
        clickOutside();
        break;
    }
    // Time moves on after each act, so the next one meets the state the last one left. In the
    // window row with two Escapes, the first ends the editing and the second closes the panel.
    driver().advance(1);
  }
  EXPECT_EQ(isUp(row.popUp), row.upAfter);
  EXPECT_EQ(focused(), row.focusedAfter);
  EXPECT_EQ(heard_->pressed, row.pressed);
  // Escape and the click outside could both reach 返回, the one by its role and the other by its
  // place, so a count of zero shows that the pop-up stopped them.
  EXPECT_EQ(backs_, 0) << "nothing beneath the pop-up was pressed";
  EXPECT_EQ(logins_, 0) << "nothing beneath the pop-up was pressed";
  if (row.upAfter) {
    auto ring = KeyboardFocus::shared().ringFrame();
    auto focusedView = KeyboardFocus::shared().focusedView();
    // Checked both ways: a focused control of the pop-up must have a ring, and without one there
    // must be none, as when the focus is still on the covered 登录.
    EXPECT_EQ(ring.has_value(), focusedView && driver().focusedElement().has_value())
        << "a ring only round a control of the pop-up";
  }
}

using A = Act;
// Each row starts with the focus behind the pop-up, so the first Tab goes to its first control and
// the first Shift+Tab to its last. Enter before either does nothing, and 登录 isn't pressed. In the
// window, Tab, Escape, Escape records just one "Escape", because the first only ends the editing
// of 金额. A click outside closes the window but neither the alert nor the sheets.
INSTANTIATE_TEST_SUITE_P(
    States, KeyboardFocusPopUpRows,
    ::testing::Values(
        PopUpRow{"AlertTabGoesRoundItsButtonsOnly", PopUp::alert, {A::tab, A::tab, A::tab}, true, "取消", {}},
        PopUpRow{"AlertShiftTabFromItsLastButton", PopUp::alert, {A::backtab}, true, "确定", {}},
        PopUpRow{"AlertEnterPressesItsFocusedButton",
                 PopUp::alert,
                 {A::backtab, A::enter},
                 false,
                 "登录",
                 {"确定"}},
        PopUpRow{"AlertEnterWithTheFocusBehindDoesNothing", PopUp::alert, {A::enter}, true, "<none>", {}},
        PopUpRow{"AlertEscapePressesItsCancelButton", PopUp::alert, {A::escape}, false, "登录", {"取消"}},
        PopUpRow{"AlertClickOutsideDoesNothing", PopUp::alert, {A::clickOutside}, true, "<none>", {}},
        PopUpRow{"SheetTabGoesRoundItsButtonsOnly",
                 PopUp::sheet,
                 {A::tab, A::tab, A::tab, A::tab},
                 true,
                 "招商银行",
                 {}},
        PopUpRow{"SheetShiftTabFromItsLastButton", PopUp::sheet, {A::backtab}, true, "取消", {}},
        PopUpRow{"SheetEnterPressesItsFocusedButton",
                 PopUp::sheet,
                 {A::tab, A::tab, A::enter},
                 false,
                 "登录",
                 {"工商银行"}},
        PopUpRow{"SheetEscapePressesItsCancelButton", PopUp::sheet, {A::escape}, false, "登录", {"取消"}},
        PopUpRow{"SheetClickOutsideDoesNothing", PopUp::sheet, {A::clickOutside}, true, "<none>", {}},
        PopUpRow{"PickListTabGoesRoundItsOptionsOnly",
                 PopUp::pickList,
                 {A::tab, A::tab, A::tab, A::tab},
                 true,
                 "招商银行",
                 {}},
        PopUpRow{"PickListEnterChoosesTheFocusedOption",
                 PopUp::pickList,
                 {A::tab, A::enter},
                 false,
                 "登录",
                 {"招商银行"}},
        PopUpRow{"PickListEscapeKeepsTheValue", PopUp::pickList, {A::escape}, false, "登录", {"取消"}},
        PopUpRow{"PickListClickOutsideDoesNothing", PopUp::pickList, {A::clickOutside}, true, "<none>", {}},
        PopUpRow{
            "WindowTabGoesRoundItsControlsOnly", PopUp::window, {A::tab, A::tab, A::tab}, true, "金额", {}},
        PopUpRow{"WindowShiftTabFromItsLastControl", PopUp::window, {A::backtab}, true, "算", {}},
        PopUpRow{
            "WindowEnterPressesItsFocusedControl", PopUp::window, {A::backtab, A::enter}, true, "算", {"算"}},
        PopUpRow{"WindowEscapeEndsTheEditingThenClosesIt",
                 PopUp::window,
                 {A::tab, A::escape, A::escape},
                 false,
                 "登录",
                 {"Escape"}},
        PopUpRow{"WindowClickOutsideClosesIt", PopUp::window, {A::clickOutside}, false, "登录", {"dim"}}),
    [](const ::testing::TestParamInfo<PopUpRow>& info) { return std::string(info.param.name); });

// A live page as the window's engine has one: it takes keys, and says what it was told of them.
class LivePage : public ::testing::StillWebEngine {
 public:
  // Writes to a string that the fixture owns and that must outlive the engine.
  explicit LivePage(std::string& told) : told_(told) {}
  bool takesKeys() const override { return true; }
  // Each call adds a word and a space, so the one string shows both which calls came and in what
  // order: "last away " is an entry at the end and then a leaving.
  void focusPage(bool forward) override { told_ += forward ? "first " : "last "; }
  void unfocusPage() override { told_ += "away "; }

 private:
  std::string& told_;
};

// What happens on a page's screen: its back and close buttons over a live page.
enum class PageAct {
  tab,
  backtab,
  enter,
  escape,
  sheet,
  // Needs a sheet act earlier in the same row, since sheet_ is null until then.
  sheetCancelled,
  // The page gives the focus up after a Tab or Shift+Tab of its own, or, in the last act, with no
  // key noted, as after a click elsewhere.
  letGoAfterTab,
  letGoAfterBacktab,
  letGo
};
struct PageRow {
  const char* name;
  std::vector<PageAct> acts;
  const char* focusedAfter;  // "<page>" for the page
  bool pageHoldsKeys;
  const char* told;  // what the engine was told, in order
  int backs;
};

class KeyboardFocusPageRows : public ::testing::AppTest, public ::testing::WithParamInterface<PageRow> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Set before the web view is created, so that the page gets a LivePage. The factory captures
    // this fixture and hands out references to its told_.
    WebView::setEngineFactory([this](WebView&) { return std::make_unique<LivePage>(told_); });
    auto screen = ViewController::make<ViewController>();
    auto back = Button::create(Rect(0, 20, 44, 44));
    back->setAccessibilityLabel("返回");
    back->setAccessibilityTraits(AccessibilityTrait::button | AccessibilityTrait::backButton);
    back->addAction([this](Control&) { ++backs_; }, ControlEvents::touchUpInside);
    auto close = Button::create(Rect(50, 20, 44, 44));
    close->setTitleForState("关闭", ControlState::normal);
    page_ = WebView::create(Rect(0, 64, 320, 504));
    // The page is added last, so from no focus it takes three Tabs to enter it, or a single
    // Shift+Tab.
    for (auto v : std::vector<std::shared_ptr<View>>{back, close, page_}) screen->view()->addSubview(v);
    showInWindow(screen);
  }
  void TearDown() override {
    // The factory is global and points at this fixture, so it must be cleared: a web view created
    // in a later test would otherwise write to a string that no longer exists.
    WebView::setEngineFactory({});
    AppTest::TearDown();
  }
  // The page is known by its view and not by its label, so the table can write "<page>" whatever
  // label the web view has.
  std::string focused() {
    auto e = driver().focusedElement();
    if (!e) return "<none>";
    return e->view == page_ ? "<page>" : e->label;
  }

  // Declared before page_, so it is destroyed after it; the page's engine holds a reference to it.
  std::string told_;
  int backs_ = 0;
  std::shared_ptr<WebView> page_;
  std::shared_ptr<ActionSheet> sheet_;
};

TEST_P(KeyboardFocusPageRows, ThePageTakesTheKeysAsTheTableSays) {
  const PageRow& row = GetParam();
  auto& focus = KeyboardFocus::shared();
  for (PageAct act : row.acts) {
    switch (act) {
      case PageAct::tab:
        driver().pressKey(Key::tab);
        break;
      case PageAct::backtab:
        driver().pressKey(Key::backtab);
        break;
      case PageAct::enter:
        driver().pressKey(Key::activate);
        break;
      case PageAct::escape:
        driver().pressKey(Key::escape);
        break;
      case PageAct::sheet:
        // The page's pick list opens over it.
        sheet_ = ActionSheet::create("", {}, std::string("取消"), std::nullopt, {"招商银行"});
        sheet_->showInView(page_);
        break;
      case PageAct::sheetCancelled:
        // Closes the sheet by its cancel button from code and without animation, so no key takes
        // part in giving the page its focus back.
        sheet_->dismissWithClickedButtonIndexAnimated(sheet_->cancelButtonIndex(), false);
        break;
      case PageAct::letGoAfterTab:
        // The key is noted first because it gives the direction when the page lets go: after Tab
        // the focus goes on round to 返回, after Shift+Tab back to 关闭.
        focus.notePageKey(Key::tab);
        focus.pageLetFocusGo(*page_);
        break;
      case PageAct::letGoAfterBacktab:
        focus.notePageKey(Key::backtab);
        focus.pageLetFocusGo(*page_);
        break;
      case PageAct::letGo:
        // With no key noted there is no direction to move in, and the row expects no focus at all
        // and no "away " told to the engine.
        focus.pageLetFocusGo(*page_);
        break;
    }
    driver().advance(1);
  }
  EXPECT_EQ(focused(), row.focusedAfter);
  EXPECT_EQ(focus.isPageFocused(), row.pageHoldsKeys);
  EXPECT_EQ(told_, row.told);
  EXPECT_EQ(backs_, row.backs);
  if (row.pageHoldsKeys) {
    EXPECT_FALSE(focus.ringFrame()) << "the page draws its own ring";
  }
}

using P = PageAct;
// Shift+Tab from nowhere enters the page at its last control, since the page is the last stop.
// Enter and Escape leave the focus in the page, though Escape also presses the back arrow once.
// When the pick list closes, the page holds the keys again, yet the record stays "last away ": no
// second entry is told to the engine.
INSTANTIATE_TEST_SUITE_P(
    States, KeyboardFocusPageRows,
    ::testing::Values(
        PageRow{"TabPastTheScreensControlsEntersThePageAtItsFirst",
                {P::tab, P::tab, P::tab},
                "<page>",
                true,
                "first ",
                0},
        PageRow{"ShiftTabEntersThePageAtItsLast", {P::backtab}, "<page>", true, "last ", 0},
        PageRow{"TabPastThePagesLastComesBackToTheScreen",
                {P::backtab, P::letGoAfterTab},
                "返回",
                false,
                "last away ",
                0},
        PageRow{"ShiftTabBeforeThePagesFirstComesBackToTheScreen",
                {P::backtab, P::letGoAfterBacktab},
                "关闭",
                false,
                "last away ",
                0},
        PageRow{
            "AClickElsewhereTakesTheKeysFromThePage", {P::backtab, P::letGo}, "<none>", false, "last ", 0},
        PageRow{"EnterThePageLeftDoesNothing", {P::backtab, P::enter}, "<page>", true, "last ", 0},
        PageRow{"EscapeThePageLeftPressesTheBackArrow", {P::backtab, P::escape}, "<page>", true, "last ", 1},
        PageRow{"APickListOverThePageHoldsTheKeys",
                {P::backtab, P::sheet, P::tab},
                "招商银行",
                false,
                "last away ",
                0},
        PageRow{"ThePageHasTheKeysAgainOnceItsPickListWent",
                {P::backtab, P::sheet, P::tab, P::sheetCancelled},
                "<page>",
                true,
                "last away ",
                0}),
    [](const ::testing::TestParamInfo<PageRow>& info) { return std::string(info.param.name); });

// Two Escapes in a row: the first closes the alert and leaves the counter at zero, the second
// reaches the back arrow. No time passes between the second press and its check, so the arrow's
// action has to run within the key press.
TEST_F(KeyboardFocusTest, EscapeClosesAnAlertBeforeItGoesBack) {
  auto alert = AlertView::create("提示", "确定离开吗？", {}, "取消", {"确定"});
  alert->show();
  driver().runUntilIdle();
  EXPECT_TRUE(driver().pressKey(Key::escape));
  driver().advance(1);
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_EQ(backs_, 0);
  EXPECT_TRUE(driver().pressKey(Key::escape));
  EXPECT_EQ(backs_, 1);
}

TEST_F(KeyboardFocusTest, ArrowsMoveAlongATabBarAndAdjustAnAdjustableControl) {
  auto bar = TabBar::create(Rect(0, 519, 320, 49));
  bar->setItems({TabBarItem::initWithTitleImageSelectedImage("精选", nullptr, nullptr),
                 TabBarItem::initWithTitleImageSelectedImage("投资", nullptr, nullptr),
                 TabBarItem::initWithTitleImageSelectedImage("我", nullptr, nullptr)});
  bar->setSelectedIndex(0);
  auto segments = SegmentedControl::create({"全部", "收入"});
  segments->setFrame(Rect(20, 400, 280, 30));
  // Gives the whole control one name to tab to; its segments are reached by arrows and not by Tab.
  segments->setAccessibilityLabel("类型");
  login_->superview()->addSubview(bar);
  login_->superview()->addSubview(segments);
  ASSERT_TRUE(driver().tabTo("精选"));
  EXPECT_TRUE(
      driver().accessibilityElement("精选")->has(AccessibilityTrait::tab | AccessibilityTrait::selected));
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_EQ(focused(), "投资");
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_EQ(focused(), "我");
  // The arrows don't wrap at the end of the bar: the key is refused, and the Left that follows
  // starts from 我 and gives 投资.
  EXPECT_FALSE(driver().pressKey(Key::right)) << "the last tab";
  EXPECT_TRUE(driver().pressKey(Key::left));
  EXPECT_EQ(focused(), "投资");

  // Here the arrows change the value and not the focus. No segment was selected beforehand, so the
  // first Right selects segment 0 and the second segment 1; Left then goes back to 0.
  ASSERT_TRUE(driver().tabTo("类型"));
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_EQ(segments->selectedSegmentIndex(), 0);
  EXPECT_TRUE(driver().pressKey(Key::right));
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  EXPECT_TRUE(driver().pressKey(Key::left));
  EXPECT_EQ(segments->selectedSegmentIndex(), 0);
}

// Forty rows, "行 1" to "行 40", that a person opens by a tap.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 40; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                                const IndexPath& indexPath) override {
    auto cell = table->dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = TableViewCell::create(TableViewCellStyle::defaultStyle, "row");
    // Set on each call, as a reused cell still carries the text of the row it showed before. Rows
    // count from 0 and labels from 1, so row 0 reads "行 1".
    cell->textLabel()->setText("行 " + std::to_string(indexPath.row + 1));
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                        const IndexPath& indexPath) override {
    // Stored counting from 1 like the labels: opening "行 9" adds 9, though its index is 8.
    opened.push_back(indexPath.row + 1);
  }
  std::vector<int> opened;
};

TEST_F(KeyboardFocusTest, ArrowsWalkAListPastItsVisibleRowsAndEnterOpensTheRow) {
  auto rows = std::make_shared<Rows>();
  // The height of 176 shows four rows of 44 at a time, so a walk to the tenth row must scroll the
  // list.
  auto table = TableView::create(Rect(0, 350, 320, 176));
  table->setRowHeight(44);
  table->setDataSource(rows);
  table->setDelegate(rows);
  login_->superview()->addSubview(table);
  ASSERT_TRUE(driver().tabTo("行 1"));
  EXPECT_TRUE(driver().focusedElement()->has(AccessibilityTrait::button));
  // Nine presses from 行 1 end at 行 10. Its lower edge is 440 points down the content, well past
  // the 176 in view, which is why the offset must be above zero afterwards.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(driver().pressKey(Key::down)) << i;
  EXPECT_EQ(focused(), "行 10");
  EXPECT_GT(table->contentOffset().y, 0) << "the list scrolled to bring the row on screen";
  EXPECT_TRUE(driver().pressKey(Key::up));
  EXPECT_EQ(focused(), "行 9");
  EXPECT_TRUE(driver().pressKey(Key::activate));
  EXPECT_EQ(rows->opened, std::vector<int>{9});
}

// Round the end Tab comes to the screen's first control even where it lies in a list scrolled past it (a
// banner at the top of the home list), and the screen shows it with the ring round it.
class KeyboardFocusListScreen : public ::testing::AppTest {
 protected:
  std::string focused() {
    auto e = driver().focusedElement();
    return e ? e->label : std::string("<none>");
  }
};

// Uses a screen with only the list on it. On the form's screen 返回 would be the first control, and
// Tab round the end would stop there without scrolling anything.
TEST_F(KeyboardFocusListScreen, TabRoundTheEndComesToTheFirstControlOfAListScrolledPastIt) {
  auto rows = std::make_shared<Rows>();
  auto screen = ViewController::make<ViewController>();
  auto table = TableView::create(Rect(0, 0, 320, 480));
  table->setRowHeight(44);
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  showInWindow(screen);
  // 44 * 20 is 880, so the view starts at 行 21 and 行 1 is far above it. The layout that follows
  // puts the rows of the new offset in place before the first Tab looks for a control.
  table->setContentOffset(Point{0, 44 * 20});
  table->layoutIfNeeded();
  ASSERT_TRUE(driver().pressKey(Key::tab));
  const std::string firstOnScreen = focused();
  // If the first Tab already landed on 行 1, the loop below would prove nothing about coming round.
  ASSERT_NE(firstOnScreen, "行 1");
  bool cameRound = false;
  // Stops as soon as 行 1 is reached. Meeting the starting row again before that means Tab went
  // round the visible rows only, and fails at once. The limit of 30 ends a walk that does neither.
  for (int i = 0; i < 30 && !cameRound; ++i) {
    ASSERT_TRUE(driver().pressKey(Key::tab));
    cameRound = focused() == "行 1";
    ASSERT_TRUE(cameRound || focused() != firstOnScreen) << "came round to " << focused() << " at Tab " << i;
  }
  EXPECT_TRUE(cameRound);
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_TRUE(KeyboardFocus::shared().ringFrame());
}

// The ring is painted round the focused control while the keyboard moved it last, and goes with a pointer.
// The reader's focus went where no key goes (a title): the focus lets go of its control, the ring's place is
// painted over at once, and the next Tab, which puts the ring back there, is a change that is painted too.
TEST_F(KeyboardFocusTest, LettingGoStartsTabAtTheFirstControlAndEachRingIsPainted) {
  // Kept in a local for the whole test, as each check below reads the damage gathered so far.
  View::DamageTracking tracking;
  ASSERT_TRUE(driver().tabTo("返回"));
  // Marks the ring as it stands and takes that damage away, so that what is found after letting go
  // can't be left over from the tabTo.
  KeyboardFocus::shared().markRingDamage();
  (void)View::takeDisplayDamage();
  KeyboardFocus::shared().letGo(*login_);
  EXPECT_EQ(focused(), "返回") << "the focus is not on the control let go of: it stays";
  KeyboardFocus::shared().letGo(*back_);
  EXPECT_EQ(focused(), "<none>");
  EXPECT_FALSE(View::takeDisplayDamage().isEmpty()) << "the ring's place is painted over";
  // The take before this emptied the damage again, so the last check sees only what this Tab and
  // the mark after it add.
  ASSERT_TRUE(driver().pressKey(Key::tab));
  EXPECT_EQ(focused(), "返回");
  KeyboardFocus::shared().markRingDamage();
  EXPECT_FALSE(View::takeDisplayDamage().isEmpty()) << "the ring back at the same place is painted";
}

TEST_F(KeyboardFocusTest, TheRingIsPaintedRoundTheFocusedControlUntilAPointerGoesDown) {
  // Steps down by the stride, since a row of the surface may be longer than its pixels, and along
  // by 4 bytes a pixel. The limits are loose so that smoothing at the ring's edge doesn't matter.
  const auto blueAt = [](cairo_surface_t* surface, int x, int y) {
    const unsigned char* p =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return p[0] > 150 && p[1] < 140 && p[2] < 60;  // BGRA: strong blue, little red
  };
  // Two points left of the login button's left edge, at its middle, at scale 2.
  const int x = static_cast<int>((login_->frame().minX() - 2) * 2);
  // With the frame at (20, 240) and 280 by 44, the point is (18, 262), which is pixel (36, 524) at
  // scale 2.
  const int y = static_cast<int>(login_->frame().midY() * 2);
  // Painted once without focus to show that the spot isn't blue by itself, so the blue found later
  // comes from the ring.
  auto before = render::paintScreen(2);
  EXPECT_FALSE(blueAt(before.get(), x, y));
  ASSERT_TRUE(driver().tabTo("登录"));
  ASSERT_TRUE(KeyboardFocus::shared().ringFrame());
  // The ring's frame is the control's own frame, while its paint reaches outside it: the sampled
  // point lies two points beyond the edge.
  EXPECT_EQ(*KeyboardFocus::shared().ringFrame(), login_->frame());
  auto ringed = render::paintScreen(2);
  EXPECT_TRUE(blueAt(ringed.get(), x, y));
  KeyboardFocus::shared().pointerPressed();
  auto after = render::paintScreen(2);
  EXPECT_FALSE(blueAt(after.get(), x, y));
}

}  // namespace
}  // namespace ui
