/*
 * Plays short script texts against demonstration screens and checks both the code the run ends
 * with and the state the screen is left in. Each test builds one screen, puts it in the window and
 * hands lines to play, which parses them and runs them with a new runner. Where a failure is
 * expected, its reason is looked for in the text the runner wrote. The screen outlives a single
 * play, so a later script in a test starts from what the earlier one left.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/DemoEditableList.h"
#include "platform/testing/DemoForm.h"
#include "platform/testing/DemoGrid.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/TextField.h"

namespace {

// The commands for lists, grids and form controls, played against the platform's demonstration screens.
class ScriptRunnerControlsTest : public testing::AppTest {
 protected:
  int play(const std::string& text) {
    auto parsed = Script::parse(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    if (!parsed.ok()) return -1;
    // The output is emptied just before the run, so a reason found in it afterwards belongs to
    // this script and not to an earlier one.
    out_.str({});
    return ScriptRunner(testing::ImageCompare::outputDir(), out_).run(*parsed.script);
  }
  std::ostringstream out_;
};

TEST_F(ScriptRunnerControlsTest, SwipesARowToItsDeleteButtonAndDeletesIt) {
  auto list = demo::EditableListController::create({5});
  showInWindow(list);
  ASSERT_EQ(play("swipe-row 消息 3\ntap 删除"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_EQ(list->rows()[0].size(), 4u);
  // The count going from five to four does not say which row went; the missing text does.
  EXPECT_FALSE(driver().showsText("消息 3"));
}

TEST_F(ScriptRunnerControlsTest, SelectsRowsOfAnEditingTableAndStopsWhenTheTableIsNotEditing) {
  auto list = demo::EditableListController::create({5});
  showInWindow(list);
  ASSERT_EQ(play("select-row 消息 2"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("select-row: the table of the row \"消息 2\" is not editing"), std::string::npos)
      << out_.str();
  // Editing is what the command asks for, and multiple selection lets the second row join the
  // first instead of replacing it.
  list->tableView()->setAllowsMultipleSelectionDuringEditing(true);
  list->tableView()->setEditing(true);
  ASSERT_EQ(play("select-row 消息 2\nselect-row 消息 4"), ScriptRunner::kSuccess) << out_.str();
  // Index paths count from zero: 消息 2 is row 1 and 消息 4 is row 3, both in section 0.
  EXPECT_EQ(list->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 1}, {0, 3}}));
}

TEST_F(ScriptRunnerControlsTest, TapsAGridItemByItsText) {
  auto grid = demo::GridController::create(12);
  showInWindow(grid);
  ASSERT_EQ(play("tap-item 卡片 8"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_EQ(grid->selections(), (std::vector<ui::IndexPath>{{0, 7}}));
  // 卡片 80 begins with the text of an item that is there, so a loose comparison could tap 卡片 8; the
  // command must fail instead.
  ASSERT_EQ(play("tap-item 卡片 80"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("tap-item: no grid item shows \"卡片 80\""), std::string::npos) << out_.str();
}

TEST_F(ScriptRunnerControlsTest, ChecksAndUnchecksABoxAndFlipsSwitches) {
  auto form = demo::FormController::create();
  showInWindow(form);
  ASSERT_EQ(play("check 接受条款\ncheck 接受条款\nflip 开启自动投标\nflip 推送\nexpect 关闭自动投标"),
            ScriptRunner::kSuccess)
      << out_.str();
  // The box was checked twice but heard once: a check on a box already checked changes nothing and
  // sends nothing.
  EXPECT_EQ(form->heard, std::vector<bool>{true});
  EXPECT_TRUE(form->textSwitch->isOn());
  EXPECT_TRUE(form->plain->isOn());
  ASSERT_EQ(play("wait 1\nuncheck 接受条款\nflip 自动投标"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_FALSE(form->box->isChecked());
  // The flip of 自动投标 arrives as a tap counted in coverTaps while the guarded switch stays off, and
  // the command still counts as done.
  EXPECT_EQ(form->coverTaps, 1);
  EXPECT_FALSE(form->guarded->isOn());
  ASSERT_EQ(play("flip 没有的开关"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("flip: no switch shows \"没有的开关\""), std::string::npos) << out_.str();
}

TEST_F(ScriptRunnerControlsTest, PullRefreshesAListShorterThanTheScreen) {
  auto list = demo::EditableListController::create({3});
  showInWindow(list);
  ASSERT_EQ(play("pull"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("pull: no list on screen refreshes when pulled down"), std::string::npos)
      << out_.str();

  int refreshes = 0;
  // The same three rows that refused the pull accept it once the table has a header, so the header
  // decides and not the length of the list.
  ui::RefreshHeader::addToScrollView(list->tableView(), [&] { ++refreshes; });
  ASSERT_EQ(play("pull"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ScriptRunnerControlsTest, ReturnPressesTheReturnKeyOfTheFieldBeingEdited) {
  auto screen = ui::ViewController::create();
  showInWindow(screen);
  auto field = ui::TextField::create(ui::Rect(20, 100, 200, 30));
  field->setPlaceholder("限额");
  int returns = 0;
  field->addAction([&](ui::Control&) { ++returns; }, ui::ControlEvents::editingDidEndOnExit);
  screen->view()->addSubview(field);
  ASSERT_EQ(play("return"), ScriptRunner::kFailed);
  EXPECT_NE(out_.str().find("return: no text input is being edited"), std::string::npos) << out_.str();
  // The field is found by its placeholder, and the tap starts the editing that type and return
  // both need.
  ASSERT_EQ(play("tap 限额\ntype 50\nreturn"), ScriptRunner::kSuccess) << out_.str();
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(field->text(), "50");
  EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
