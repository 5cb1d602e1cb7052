/*
 * Drives an AccountInfoComboBox with simulated taps, keys and time, then checks its title, its
 * list and what its delegate heard. The fixture puts the box in a window and registers a recording
 * owner before the test body runs. A test that needs options passes them through give(), and
 * setEnabled(true) must come before open() for the list to show. Opening and closing take time, so
 * the tests advance the driver's clock before they look at the settled state.
 */
#include "borrow/AccountInfoComboBox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/TableViewCell.h"

namespace {

// What the owner hears.
class Owner : public AccountInfoComboBoxDelegate {
 public:
  void didClickComboBox(AccountInfoComboBox&) override { ++clicks; }
  // Rows are kept in the order heard, so a choice reported twice would show as an extra entry.
  void didChangeComboBoxValueSelectedIndex(AccountInfoComboBox&, long row) override { rows.push_back(row); }
  int clicks = 0;
  std::vector<long> rows;
};

class AccountInfoComboBoxTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    ::testing::AppTest::SetUp();
    screen_ = ui::ViewController::create();
    window_ = showInWindow(screen_);
    combo_ = AccountInfoComboBox::initWithFrame(ui::Rect(100, 100, 150, 24));
    combo_->setDelegate(owner_);
    screen_->view()->addSubview(combo_);
  }

  void give(std::vector<AccountItem> items) {
    combo_->setArrayData(std::move(items));
    // The test places the list itself: its top is at 124, the box's y of 100 plus its height of
    // 24, with 30 points for each row. The count is read back from the box, so setArrayData has to
    // come first.
    combo_->table()->setFrame(ui::Rect(100, 124, 150, 30 * static_cast<double>(combo_->arrayData().size())));
  }

  // Says nothing about whether the list opened, so a disabled box can be tapped too. A failed
  // ASSERT leaves this helper but not the calling test.
  void open() {
    ASSERT_TRUE(driver().tap(combo_->button()));
    driver().advance(ui::FullWindowLayer::kShowDuration);
  }

  std::shared_ptr<ui::TableViewCell> row(int index) {
    return combo_->table()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(index, 0));
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<AccountInfoComboBox> combo_;
  // Created with the fixture, before SetUp hands it to the box as delegate.
  std::shared_ptr<Owner> owner_ = std::make_shared<Owner>();
};

TEST_F(AccountInfoComboBoxTest, WhileNotEnabledATapReachesTheOwnerButOpensNothing) {
  give({{1, 0, "本科"}});
  EXPECT_EQ(combo_->button()->currentTitle(), "--Select--");
  open();
  EXPECT_EQ(owner_->clicks, 1);
  EXPECT_FALSE(combo_->isOpen());
  EXPECT_FALSE(driver().showsText("本科"));
}

TEST_F(AccountInfoComboBoxTest, ChoosingARowShowsItsNameClosesTheListAndTellsTheOwnerAfter) {
  give({{3, 0, "高中"}, {6, 0, "本科"}, {7, 0, "硕士研究生"}});
  combo_->setEnabled(true);
  combo_->setLabelText("- 请选择 -");
  open();
  ASSERT_TRUE(combo_->isOpen());
  EXPECT_EQ(owner_->clicks, 1);
  EXPECT_EQ(combo_->table()->visibleCells().size(), 3u);
  EXPECT_EQ(combo_->table()->frame().height(), 90);
  // Checked for null first, as the next line dereferences the cell.
  ASSERT_TRUE(row(1));
  EXPECT_EQ(row(1)->textLabel()->text(), "本科");
  ASSERT_TRUE(driver().tap(row(1)));
  // Already true before the clock moves, so the owner hears of the choice without waiting for the
  // list to hide. The value is the row's position, 1, not the 6 the item carries.
  EXPECT_EQ(owner_->rows, std::vector<long>{1});
  EXPECT_EQ(combo_->selectedIndex(), 1);
  // The button shows the choice before the owner sets the label.
  EXPECT_EQ(combo_->button()->currentTitle(), "本科");
  EXPECT_EQ(combo_->labelText(), "- 请选择 -");
  driver().advance(ui::FullWindowLayer::kHideDuration);
  EXPECT_FALSE(combo_->isOpen());
  EXPECT_FALSE(combo_->viewControl()->superview());
}

// The open list is a pop-up: Tab goes round its options only, the one chosen before is the selected
// option, Escape closes it without a choice, and the focus is back on the list's button.
TEST_F(AccountInfoComboBoxTest, TheOpenListHoldsTheKeysMarksItsChoiceAndEscapeClosesIt) {
  using Key = ui::KeyboardFocus::Key;
  give({{3, 0, "高中"}, {6, 0, "本科"}, {7, 0, "硕士研究生"}});
  combo_->setEnabled(true);
  combo_->setAccessibilityName("最高学历");
  combo_->setLabelText("- 请选择 -");
  open();
  ASSERT_TRUE(driver().tap(row(1)));
  driver().advance(ui::FullWindowLayer::kHideDuration);
  ASSERT_TRUE(driver().tabTo("最高学历"));
  ASSERT_TRUE(driver().pressKey(Key::activate));
  driver().advance(ui::FullWindowLayer::kShowDuration);
  ASSERT_TRUE(combo_->isOpen());
  EXPECT_EQ(ui::accessibilityModalView(ui::accessibilityWindows()), combo_->viewControl());
  std::map<std::string, bool> options;
  // Six Tabs over three options go round twice, so focus slipping out after the last option would
  // be caught. Repeated labels overwrite their entry, leaving three in the map.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(driver().pressKey(Key::tab));
    const auto at = driver().focusedElement();
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->view->isDescendantOfView(combo_->viewControl().get()))
        << at->label << " lies under the list";
    options[at->label] = at->has(ui::AccessibilityTrait::selected);
  }
  EXPECT_EQ(options, (std::map<std::string, bool>{{"高中", false}, {"本科", true}, {"硕士研究生", false}}));
  ASSERT_TRUE(driver().pressKey(Key::escape));
  driver().advance(ui::FullWindowLayer::kHideDuration);
  EXPECT_FALSE(combo_->isOpen());
  // The single entry comes from the tap that made the first choice.
  EXPECT_EQ(owner_->rows, std::vector<long>{1}) << "Escape chose nothing";
  const auto back = driver().focusedElement();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, "最高学历");
}

TEST_F(AccountInfoComboBoxTest, ATapBesideTheListClosesItWithoutAChoice) {
  give({{3, 0, "高中"}});
  combo_->setEnabled(true);
  combo_->setLabelText("- 请选择 -");
  open();
  ASSERT_TRUE(combo_->isOpen());
  ASSERT_TRUE(driver().tap(combo_->viewControl()));
  driver().advance(ui::FullWindowLayer::kHideDuration);
  EXPECT_FALSE(combo_->isOpen());
  EXPECT_TRUE(owner_->rows.empty());
  EXPECT_EQ(combo_->button()->currentTitle(), "- 请选择 -");
  // The one click is from opening; the tap that closed the list adds none.
  EXPECT_EQ(owner_->clicks, 1);
}

// give() is not called here, so the table has neither items nor a frame.
TEST_F(AccountInfoComboBoxTest, AnEmptyListOrOneNeverPlacedOpensWithNothingToChoose) {
  combo_->setEnabled(true);
  open();
  EXPECT_TRUE(combo_->isOpen());
  EXPECT_EQ(combo_->table()->frame().height(), 0);
  EXPECT_EQ(combo_->dropDownHeight(), 0);
  EXPECT_TRUE(combo_->table()->visibleCells().empty());
}

TEST_F(AccountInfoComboBoxTest, SetEnableTurnsTheButtonOffWhileSetEnabledLeavesIt) {
  combo_->setEnable(false);
  EXPECT_FALSE(combo_->button()->isEnabled());
  // Turned back on so that the check after setEnabled(false) can show the button was left alone.
  combo_->setEnable(true);
  EXPECT_TRUE(combo_->button()->isEnabled());
  combo_->setEnabled(false);
  EXPECT_TRUE(combo_->button()->isEnabled());
  EXPECT_FALSE(combo_->enabled());
}

}  // namespace
