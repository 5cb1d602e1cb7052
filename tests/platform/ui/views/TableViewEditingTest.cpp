/*
 * Tests row editing in a table by acting as a user: the driver swipes and taps by visible text,
 * and the demo list controller records the delegate and data source calls. Each test calls show
 * first, since the helpers read the list it stores. Checks then compare three things that have to
 * agree: the recorded calls, the table's own row counts and selection, and the text on screen.
 * Error messages are collected from the log, because a deletion that does not match the model is
 * reported there while the table recovers by reloading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/DemoEditableList.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/TableView.h"

namespace ui {
namespace {

using Direction = ::testing::Driver::Direction;

class TableViewEditingTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    base::setLogSink([this](base::LogLevel level, std::string_view m) {
      // Messages below error level are dropped, so an empty errors_ means no error was logged, not
      // that nothing was. The view is copied into a string to keep it past the call.
      if (level == base::LogLevel::error) errors_.emplace_back(m);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be removed before the fixture goes away.
    base::setLogSink({});
    AppTest::TearDown();
  }
  // Takes one row count for each section, so {6} is a section of six rows and {3, 3} is two
  // sections. A later call replaces the list that calls() reads.
  std::shared_ptr<demo::EditableListController> show(std::vector<int> rows) {
    list_ = demo::EditableListController::create(std::move(rows));
    showInWindow(list_);
    return list_;
  }
  std::shared_ptr<View> row(const std::string& text) {
    auto cell = driver().find(text);
    // The text is found on an inner view, so the walk goes up through the superviews to the
    // enclosing cell. Text that is not found gives null.
    for (auto v = cell; v; v = v->superview())
      if (std::dynamic_pointer_cast<TableViewCell>(v)) return v;
    return nullptr;
  }
  std::vector<std::string> calls(const std::string& prefix) {
    std::vector<std::string> out;
    // The match is anchored at the start, so asking for "select" does not pick up "deselect"
    // lines.
    for (const auto& c : list_->calls)
      if (c.starts_with(prefix)) out.push_back(c);
    return out;
  }

  std::shared_ptr<demo::EditableListController> list_;
  std::vector<std::string> errors_;
};

TEST_F(TableViewEditingTest, ASwipeLeftOffersTheDelegatesButtonWhichCommitsAndFadesTheRowOut) {
  show({6});
  auto table = list_->tableView();
  ASSERT_TRUE(driver().swipe(row("消息 3"), Direction::left, 100));
  // Row texts count from 1 and index paths from 0, so 消息 3 is row 2.
  EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 2}));
  EXPECT_FALSE(calls("canEdit [0, 2]").empty());
  ASSERT_TRUE(driver().showsText("删除"));
  // The cell is held here because after the deletion this index path leads to the next row's cell.
  auto cell = table->cellForRowAtIndexPath({0, 2});
  ASSERT_TRUE(driver().tap("删除"));
  EXPECT_EQ(calls("commit"), std::vector<std::string>{"commit [0, 2]"});
  EXPECT_TRUE(calls("select").empty());
  // The row fades where it was while the rows below take its place.
  EXPECT_EQ(cell->alpha(), 0);
  // The faded cell stays in the table until the animation ends, while the row count and the row
  // positions have already changed.
  EXPECT_EQ(cell->superview(), table);
  EXPECT_FALSE(driver().showsText("消息 3"));
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "消息 4");
  driver().advance(TableView::kRowAnimationDuration);
  EXPECT_EQ(cell->superview(), nullptr);
  // The alpha is back at 1 once the cell is detached, so the fade leaves no mark on it.
  EXPECT_EQ(cell->alpha(), 1);
  EXPECT_FALSE(driver().showsText("删除"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableViewEditingTest, OnlyALeftwardSwipeOnAnEditableDeleteRowOffersTheButton) {
  struct Case {
    const char* name;
    bool editable;
    TableViewCellEditingStyle style;
    Direction direction;
    double distance;
    bool offered;
  };
  // The first case offers the button, and each of the others changes one condition from it, so a
  // failure points at that condition.
  const Case cases[] = {
      {"left", true, TableViewCellEditingStyle::deleteStyle, Direction::left, 100, true},
      {"right", true, TableViewCellEditingStyle::deleteStyle, Direction::right, 100, false},
      {"too short", true, TableViewCellEditingStyle::deleteStyle, Direction::left, 20, false},
      {"not editable", false, TableViewCellEditingStyle::deleteStyle, Direction::left, 100, false},
      {"style none", true, TableViewCellEditingStyle::none, Direction::left, 100, false},
  };
  for (const auto& c : cases) {
    show({4});
    // Both settings change after the list is shown, so the answers have to be asked for at the
    // time of the swipe.
    list_->editable = c.editable;
    list_->style = c.style;
    ASSERT_TRUE(driver().swipe(row("消息 2"), c.direction, c.distance)) << c.name;
    EXPECT_EQ(driver().showsText("删除"), c.offered) << c.name;
    EXPECT_TRUE(calls("select").empty()) << c.name;
    // The next case starts from a fresh application, with no button or list left from this one.
    Application::reset();
  }
}

TEST_F(TableViewEditingTest, AnyOtherTouchHidesTheButtonWithoutSelectingOrDeleting) {
  show({6});
  ASSERT_TRUE(driver().swipe(row("消息 2"), Direction::left, 100));
  ASSERT_TRUE(driver().tap("消息 5"));
  EXPECT_FALSE(driver().showsText("删除"));
  EXPECT_TRUE(calls("select").empty());
  EXPECT_TRUE(calls("commit").empty());
  // The next tap selects as usual.
  driver().advance(1);
  ASSERT_TRUE(driver().tap("消息 5"));
  EXPECT_EQ(calls("select"), std::vector<std::string>{"select [0, 4]"});
  // A second swipe moves the button to its row.
  ASSERT_TRUE(driver().swipe(row("消息 1"), Direction::left, 100));
  ASSERT_TRUE(driver().swipe(row("消息 2"), Direction::left, 100));
  // The swipe on 消息 2 has closed the button on 消息 1 without opening its own. It takes one more
  // swipe on the same row to open it there.
  EXPECT_EQ(list_->tableView()->indexPathShowingDeleteConfirmation(), std::nullopt);
  ASSERT_TRUE(driver().swipe(row("消息 2"), Direction::left, 100));
  EXPECT_EQ(list_->tableView()->indexPathShowingDeleteConfirmation(), (IndexPath{0, 1}));
}

TEST_F(TableViewEditingTest, EditingWithMultipleSelectionSelectsSeveralRowsAndLeavingClearsThem) {
  show({8});
  auto table = list_->tableView();
  table->setAllowsMultipleSelectionDuringEditing(true);
  table->setEditingAnimated(true, true);
  EXPECT_TRUE(table->isEditing());
  for (const auto& cell : table->visibleCells())
    EXPECT_EQ(cell->editingControl(), TableViewCellEditingControl::selectionCircle);
  ASSERT_TRUE(driver().tap("消息 5"));
  ASSERT_TRUE(driver().tap("消息 2"));
  ASSERT_TRUE(driver().tap("消息 7"));
  // A second tap on a selected row takes it out again.
  ASSERT_TRUE(driver().tap("消息 5"));
  // The paths come back in table order, not tap order: taps on 5, 2, 7 and 5 again leave rows 1
  // and 6.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}, {0, 6}}));
  EXPECT_EQ(calls("select"), (std::vector<std::string>{"select [0, 4]", "select [0, 1]", "select [0, 6]"}));
  EXPECT_EQ(calls("deselect"), std::vector<std::string>{"deselect [0, 4]"});
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->editingControlView()->image()->name(), "ui_edit_selected");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->editingControlView()->image()->name(),
            "ui_edit_unselected");
  // Swiping does nothing while editing.
  ASSERT_TRUE(driver().swipe(row("消息 3"), Direction::left, 100));
  EXPECT_FALSE(driver().showsText("删除"));

  table->setEditingAnimated(false, true);
  // Leaving editing drops the selection in the table's list as well as in the cells, which are
  // checked below.
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
  for (const auto& cell : table->visibleCells()) {
    EXPECT_FALSE(cell->isEditing());
    EXPECT_FALSE(cell->isSelected());
  }
}

TEST_F(TableViewEditingTest, EditingWithoutMultipleSelectionShowsDeleteControlsThatOfferTheButton) {
  show({5});
  auto table = list_->tableView();
  table->setEditing(true);
  auto cell = table->cellForRowAtIndexPath({0, 3});
  ASSERT_EQ(cell->editingControl(), TableViewCellEditingControl::deleteControl);
  EXPECT_EQ(cell->contentView()->frame().x(), TableViewCell::kEditingIndent);
  // A tap on the row's text selects nothing: selection during editing is not allowed.
  ASSERT_TRUE(driver().tap("消息 4"));
  EXPECT_TRUE(calls("select").empty());
  // The delete control only opens the confirmation. The commit comes with the tap on the button
  // after it.
  ASSERT_TRUE(driver().tap(cell->editingControlView()));
  EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 3}));
  ASSERT_TRUE(driver().tap("删除"));
  EXPECT_EQ(calls("commit"), std::vector<std::string>{"commit [0, 3]"});
}

TEST_F(TableViewEditingTest, DeletingRowsMovesTheSelectionWithTheRowsBelow) {
  show({8});
  auto table = list_->tableView();
  table->setAllowsMultipleSelectionDuringEditing(true);
  table->setEditing(true);
  ASSERT_TRUE(driver().tap("消息 2"));
  ASSERT_TRUE(driver().tap("消息 6"));
  auto& rows = list_->rows()[0];
  // The model is changed before the table is told. Erasing the higher index first keeps the lower
  // one valid.
  rows.erase(rows.begin() + 2);
  rows.erase(rows.begin());
  // Both paths name positions from before the deletion, and their order does not matter here.
  table->deleteRowsAtIndexPathsWithRowAnimation({{0, 2}, {0, 0}}, TableViewRowAnimation::automatic);
  // The selected rows were 1 and 5. One deleted row lay above the first and two above the second,
  // so they become 0 and 3.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}, {0, 3}}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "消息 6");
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TableViewEditingTest, ADeletionTheDataSourceDoesNotMatchIsAnErrorAndTheTableReloads) {
  struct Case {
    const char* name;
    int removeFromModel;  // rows taken from the model before the table is told
    std::vector<IndexPath> deleted;
    const char* error;
  };
  // The cases are a count that does not add up, a row past the end and a row named twice. The last
  // removes two model rows, so its count would add up if duplicates were not caught.
  const Case cases[] = {
      {"model not changed",
       0,
       {{0, 1}},
       "section 0 had 5 rows and 1 were deleted, but the data source now has 5"},
      {"row outside", 1, {{0, 9}}, "no row [0, 9] to delete"},
      {"same row twice", 2, {{0, 1}, {0, 1}}, "row [0, 1] deleted twice"},
  };
  for (const auto& c : cases) {
    errors_.clear();
    show({5});
    auto& rows = list_->rows()[0];
    rows.erase(rows.begin(), rows.begin() + c.removeFromModel);
    list_->tableView()->deleteRowsAtIndexPathsWithRowAnimation(c.deleted, TableViewRowAnimation::fade);
    // One mismatch must give one message, so the reload that follows may not log another.
    ASSERT_EQ(errors_.size(), 1u) << c.name;
    EXPECT_NE(errors_[0].find(c.error), std::string::npos) << errors_[0];
    // What shows is what the data source has.
    EXPECT_EQ(list_->tableView()->numberOfRowsInSection(0), 5 - c.removeFromModel) << c.name;
    // Five rows fit on the screen, so the visible cells can stand for the whole section.
    EXPECT_EQ(list_->tableView()->visibleCells().size(), static_cast<std::size_t>(5 - c.removeFromModel));
    // The erased rows come off the front, so the first remaining text, such as 消息 2 after one
    // removal, has to show.
    EXPECT_TRUE(driver().showsText(rows.front())) << c.name;
    Application::reset();
  }
}

TEST_F(TableViewEditingTest, ACommitThatForgetsTheModelStillLeavesTheTableConsistent) {
  show({4});
  // With this off the row stays in the model after the commit, so the table's deletion no longer
  // matches it.
  list_->removesOnCommit = false;
  ASSERT_TRUE(driver().swipe(row("消息 1"), Direction::left, 100));
  ASSERT_TRUE(driver().tap("删除"));
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(list_->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_TRUE(driver().showsText("消息 1"));
}

TEST_F(TableViewEditingTest, ReloadingASectionAsksOnlyItAgainAndKeepsTheOthersSelection) {
  show({3, 3});
  auto table = list_->tableView();
  table->setAllowsMultipleSelection(true);
  // With two sections the text holds the section, counted from 0, and the row, counted from 1.
  // This is section 0, row 1.
  ASSERT_TRUE(driver().tap("消息 0-2"));
  ASSERT_TRUE(driver().tap("消息 1-1"));
  auto untouched = table->cellForRowAtIndexPath({0, 0});
  list_->rows()[1] = {"新消息 1", "新消息 2"};
  table->reloadSectionsWithRowAnimation({1}, TableViewRowAnimation::automatic);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  EXPECT_TRUE(driver().showsText("新消息 2"));
  EXPECT_FALSE(driver().showsText("消息 1-3"));
  // The same cell object shows that section 0 was left alone and not built again.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), untouched);
  // The selection made in section 1 is gone with its old rows.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}}));
  EXPECT_TRUE(errors_.empty());

  // A section count that changed behind the table's back.
  list_->rows().pop_back();
  table->reloadSectionsWithRowAnimation({0}, TableViewRowAnimation::automatic);
  ASSERT_EQ(errors_.size(), 1u);
  // Reloading section 0 alone cannot account for the lost section, so the table logs the error and
  // takes the new section count from the data source.
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_FALSE(driver().showsText("新消息 1"));
}

}  // namespace
}  // namespace ui
