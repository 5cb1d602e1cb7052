/*
 * Drives keyboard focus through a small form and checks which control has the focus, which field
 * is being edited and which actions fired. A table of parameterised rows covers single key presses
 * from three starting states: no focus, focus on a control, and editing. Separate tests cover an
 * alert, a tab bar, a segmented control, a scrolling list and the painted focus ring. Focus and
 * editing are tracked apart, because Escape can end the editing and leave the focus where it was.
 */
#include "platform/ui/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

using Key = KeyboardFocus::Key;

// A form as the screens have them: a back arrow, two fields, a note, the button that sends, and a
// button that cannot be used yet.
class KeyboardFocusTest : public ::testing::AppTest {
 protected:
  // The order of the controls from top to bottom is what the Tab rows rely on: back arrow, phone,
  // password, login. The note and the disabled button are stepped over, so login is the last stop.
  void SetUp() override {
    AppTest::SetUp();
    auto screen = ViewController::make<ViewController>();
    auto view = screen->view();
    back_ = Button::create(Rect(0, 20, 44, 44));
    back_->setAccessibilityLabel("返回");
    // The label is needed because this button has no title, and the tests find and compare
    // controls by label.
    back_->setAccessibilityTraits(AccessibilityTrait::button | AccessibilityTrait::backButton);
    back_->addAction([this](Control&) { ++backs_; }, ControlEvents::touchUpInside);
    phone_ = TextField::create(Rect(20, 100, 280, 40));
    phone_->setPlaceholder("手机号");
    password_ = TextField::create(Rect(20, 150, 280, 40));
    password_->setPlaceholder("密码");
    password_->setSecureTextEntry(true);
    auto note = Label::create(Rect(20, 200, 280, 20));
    note->setText("密码为6-16位");
    login_ = Button::create(Rect(20, 240, 280, 44));
    login_->setTitleForState("登录", ControlState::normal);
    login_->addAction([this](Control&) { ++logins_; }, ControlEvents::touchUpInside);
    auto later = Button::create(Rect(20, 300, 280, 44));
    later_ = later;
    later->setTitleForState("注册", ControlState::normal);
    later->setEnabled(false);
    // The list names its element type because it mixes buttons, text fields and a label, which
    // share only the View base.
    for (auto v : std::vector<std::shared_ptr<View>>{back_, phone_, password_, note, login_, later})
      view->addSubview(v);
    showInWindow(screen);
  }

  std::string focused() {
    auto e = driver().focusedElement();
    return e ? e->label : std::string("<none>");
  }
  std::string edited() {
    auto* view = dynamic_cast<View*>(Responder::currentFirstResponder());
    return view ? accessibilityLabelOf(*view) : std::string("<none>");
  }

  std::shared_ptr<Button> back_;
  std::shared_ptr<TextField> phone_;
  std::shared_ptr<TextField> password_;
  std::shared_ptr<Button> login_;
  std::weak_ptr<Button> later_;
  // The button actions count here through the captured fixture, so a row can tell a press that
  // happened once from one that never happened or happened twice.
  int backs_ = 0;
  int logins_ = 0;
};

// One row of the table in KeyboardFocus.h: where the focus is, the key, and what comes of it.
struct Row {
  const char* name;
  std::function<void(::testing::Driver&)> before;  // brings the focus to the state of the row
  Key key;
  // The value pressKey must return: true when the key was acted on, false when focus handling left
  // it alone, as with Enter inside a field.
  bool did;
  const char* focusedAfter;
  const char* editedAfter;
  int backs;
  int logins;
};

// Builds the step that tabs to a label. Landing on a text field also begins its editing, so the
// same helper sets up both the control rows and the editing rows. A failed ASSERT_TRUE leaves only
// the lambda: the failure is recorded and the test body carries on.
std::function<void(::testing::Driver&)> focusOn(const char* label) {
  return [label](::testing::Driver& driver) { ASSERT_TRUE(driver.tabTo(label)); };
}
void nothing(::testing::Driver&) {}

class KeyboardFocusRows : public KeyboardFocusTest, public ::testing::WithParamInterface<Row> {};

TEST_P(KeyboardFocusRows, KeyActsAsTheTableSays) {
  const Row& row = GetParam();
  row.before(driver());
  EXPECT_EQ(driver().pressKey(row.key), row.did);
  // Time moves on before the state is read, so that whatever the key started has had a chance to
  // finish.
  driver().advance(1);
  EXPECT_EQ(focused(), row.focusedAfter);
  EXPECT_EQ(edited(), row.editedAfter);
  EXPECT_EQ(backs_, row.backs);
  EXPECT_EQ(logins_, row.logins);
}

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

// One Escape must do one thing: the first closes the alert and leaves the back count at 0, and
// only the second reaches the back arrow and makes it 1.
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

// The same arrow keys mean two things here. On the tab bar they move the focus from tab to tab and
// stop at the last one, where the key reports false instead of wrapping round; on the segmented
// control they change the selected segment.
TEST_F(KeyboardFocusTest, ArrowsMoveAlongATabBarAndAdjustAnAdjustableControl) {
  auto bar = TabBar::create(Rect(0, 519, 320, 49));
  bar->setItems({TabBarItem::initWithTitleImageSelectedImage("精选", nullptr, nullptr),
                 TabBarItem::initWithTitleImageSelectedImage("投资", nullptr, nullptr),
                 TabBarItem::initWithTitleImageSelectedImage("我", nullptr, nullptr)});
  bar->setSelectedIndex(0);
  auto segments = SegmentedControl::create({"全部", "收入"});
  segments->setFrame(Rect(20, 400, 280, 30));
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
  EXPECT_FALSE(driver().pressKey(Key::right)) << "the last tab";
  EXPECT_TRUE(driver().pressKey(Key::left));
  EXPECT_EQ(focused(), "投资");

  ASSERT_TRUE(driver().tabTo("类型"));
  EXPECT_TRUE(driver().pressKey(Key::right));
  // No segment was chosen beforehand, so the first Right selects segment 0 and the second goes on
  // to 1.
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
    // A cell that scrolled away may come back for another row, so the text is set on every call
    // and not only when a cell is created.
    auto cell = table->dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = TableViewCell::create(TableViewCellStyle::defaultStyle, "row");
    cell->textLabel()->setText("行 " + std::to_string(indexPath.row + 1));
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                        const IndexPath& indexPath) override {
    // Stores the number shown in the label, one more than the zero-based row index, so that it can
    // be compared with the text directly.
    opened.push_back(indexPath.row + 1);
  }
  std::vector<int> opened;
};

TEST_F(KeyboardFocusTest, ArrowsWalkAListPastItsVisibleRowsAndEnterOpensTheRow) {
  auto rows = std::make_shared<Rows>();
  auto table = TableView::create(Rect(0, 350, 320, 176));
  table->setRowHeight(44);
  table->setDataSource(rows);
  table->setDelegate(rows);
  login_->superview()->addSubview(table);
  ASSERT_TRUE(driver().tabTo("行 1"));
  EXPECT_TRUE(driver().focusedElement()->has(AccessibilityTrait::button));
  // The table is 176 high with rows of 44, so four rows fit. Nine steps from row 1 lead to row 10,
  // well past them, and each press must report that it moved.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(driver().pressKey(Key::down)) << i;
  EXPECT_EQ(focused(), "行 10");
  EXPECT_GT(table->contentOffset().y, 0) << "the list scrolled to bring the row on screen";
  EXPECT_TRUE(driver().pressKey(Key::up));
  EXPECT_EQ(focused(), "行 9");
  EXPECT_TRUE(driver().pressKey(Key::activate));
  EXPECT_EQ(rows->opened, std::vector<int>{9});
}

// The ring is painted round the focused control while the keyboard moved it last, and goes with a pointer.
TEST_F(KeyboardFocusTest, TheRingIsPaintedRoundTheFocusedControlUntilAPointerGoesDown) {
  // Samples one pixel at 4 bytes each, with the row offset taken from the stride. The thresholds
  // are loose, so a ring blended with what lies under it still counts as blue.
  const auto blueAt = [](cairo_surface_t* surface, int x, int y) {
    const unsigned char* p =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return p[0] > 150 && p[1] < 140 && p[2] < 60;  // BGRA: strong blue, little red
  };
  // Two points left of the login button's left edge, at its middle, at scale 2.
  const int x = static_cast<int>((login_->frame().minX() - 2) * 2);
  // With the button at (20, 240) and 280 by 44 in size, the sample is at x = (20 - 2) * 2 = 36 and
  // y = 262 * 2 = 524.
  const int y = static_cast<int>(login_->frame().midY() * 2);
  auto before = render::paintScreen(2);
  EXPECT_FALSE(blueAt(before.get(), x, y));
  ASSERT_TRUE(driver().tabTo("登录"));
  // The frame is absent when no ring is shown, so it is checked before it is dereferenced.
  ASSERT_TRUE(KeyboardFocus::shared().ringFrame());
  EXPECT_EQ(*KeyboardFocus::shared().ringFrame(), login_->frame());
  auto ringed = render::paintScreen(2);
  EXPECT_TRUE(blueAt(ringed.get(), x, y));
  // Reports a pointer press directly, without a tap that could also activate a control, so the
  // missing blue in the next picture comes from the press alone.
  KeyboardFocus::shared().pointerPressed();
  auto after = render::paintScreen(2);
  EXPECT_FALSE(blueAt(after.get(), x, y));
}

}  // namespace
}  // namespace ui
