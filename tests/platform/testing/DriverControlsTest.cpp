/*
 * Exercises the driver's actions for particular controls: swiping and selecting table rows,
 * tapping grid items, setting check boxes and flipping switches. Each test shows a demo screen,
 * acts on it by visible text or identifier, and then reads the screen's own state to see that the
 * touch really arrived. The refused cases go mostly through the try forms, which hand back a
 * failure kind and a reason to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoEditableList.h"
#include "DemoForm.h"
#include "DemoGrid.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/Driver.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/TextSwitch.h"

namespace {

using testing::TapFailure;

using demo::FormController;

class DriverControlsTest : public testing::AppTest {};

// Message numbers start at one and rows at zero, so "消息 2" is row {0, 1}. Deleting it removes its
// text, which is why the refused cases below swipe "消息 3".
TEST_F(DriverControlsTest, SwipeRowOffersTheDeleteButtonOrSaysWhyNot) {
  auto list = demo::EditableListController::create({5});
  showInWindow(list);
  EXPECT_TRUE(driver().swipeRow("消息 2"));
  EXPECT_EQ(list->tableView()->indexPathShowingDeleteConfirmation(), (ui::IndexPath{0, 1}));
  ASSERT_TRUE(driver().tap("删除"));
  EXPECT_FALSE(driver().showsText("消息 2"));

  // One refused swipe: whether the list allows editing, whether the table is already in editing
  // mode, and the failure expected. Both settings are made anew for each case, so none depends on
  // the case before it.
  struct Case {
    const char* name;
    const char* row;
    bool editable;
    bool editing;
    TapFailure failure;
  };
  const Case cases[] = {
      {"no such row", "消息 99", true, false, TapFailure::notFound},
      {"not editable", "消息 3", false, false, TapFailure::refused},
      {"table editing", "消息 3", true, true, TapFailure::refused},
  };
  for (const auto& c : cases) {
    list->editable = c.editable;
    list->tableView()->setEditing(c.editing);
    auto r = driver().trySwipeRow(c.row);
    EXPECT_FALSE(r.tapped) << c.name;
    EXPECT_EQ(r.failure, c.failure) << c.name << ": " << r.reason;
    EXPECT_FALSE(driver().showsText("删除")) << c.name;
  }
}

// Walks the table through three states: not editing, editing without multiple selection, and
// editing with it. Only the last takes the selection.
TEST_F(DriverControlsTest, SelectRowInEditingSelectsSeveralRowsOnlyWhileTheTableTakesThem) {
  auto list = demo::EditableListController::create({6});
  showInWindow(list);
  auto table = list->tableView();
  auto r = driver().trySelectRowInEditing("消息 2");
  EXPECT_EQ(r.failure, TapFailure::refused) << r.reason;
  table->setEditing(true);
  r = driver().trySelectRowInEditing("消息 2");
  EXPECT_EQ(r.failure, TapFailure::refused) << r.reason;
  EXPECT_NE(r.reason.find("takes no selection while editing"), std::string::npos);
  // A missing row is reported as not found even while the table would refuse a selection, so the
  // two failures stay distinct.
  EXPECT_EQ(driver().trySelectRowInEditing("消息 60").failure, TapFailure::notFound);

  table->setAllowsMultipleSelectionDuringEditing(true);
  EXPECT_TRUE(driver().selectRowInEditing("消息 2"));
  EXPECT_TRUE(driver().selectRowInEditing("消息 5"));
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 1}, {0, 4}}));
}

// The recorded index path proves which card took the touch: "卡片 5" is item 4. With 20 cards, "卡片
// 500" cannot exist.
TEST_F(DriverControlsTest, TapGridItemTapsTheCardThatShowsTheText) {
  auto grid = demo::GridController::create(20);
  showInWindow(grid);
  EXPECT_TRUE(driver().tapGridItem("卡片 5"));
  EXPECT_EQ(grid->selections(), (std::vector<ui::IndexPath>{{0, 4}}));
  auto r = driver().tryTapGridItem("卡片 500");
  EXPECT_EQ(r.failure, TapFailure::notFound);
  EXPECT_NE(r.reason.find("no grid item shows"), std::string::npos);
}

TEST_F(DriverControlsTest, SetCheckBoxTapsOnlyWhenTheBoxShowsTheOtherState) {
  auto form = ui::ViewController::make<FormController>();
  showInWindow(form);
  EXPECT_TRUE(driver().setCheckBox("接受条款", true));
  // The box already shows the wanted state, so this succeeds without a tap; heard keeps its single
  // entry.
  EXPECT_TRUE(driver().setCheckBox("接受条款", true));
  EXPECT_TRUE(form->box->isChecked());
  EXPECT_EQ(form->heard, std::vector<bool>{true});
  driver().advance(1);
  EXPECT_TRUE(driver().setCheckBox("接受条款", false));
  EXPECT_EQ(form->heard, (std::vector<bool>{true, false}));

  EXPECT_EQ(driver().trySetCheckBox("会员服务条款", true).failure, TapFailure::notFound);
  // The box is unchecked by now, so asking for true needs a tap, and a disabled box cannot take
  // one.
  form->box->setEnabled(false);
  EXPECT_EQ(driver().trySetCheckBox("接受条款", true).failure, TapFailure::disabled);
  EXPECT_FALSE(form->box->isChecked());
}

TEST_F(DriverControlsTest, FlipSwitchFindsItByTextOrIdentifierAndACoverTakesTheTap) {
  auto form = ui::ViewController::make<FormController>();
  showInWindow(form);
  EXPECT_TRUE(driver().flipSwitch("开启自动投标"));
  EXPECT_TRUE(form->textSwitch->isOn());
  // The switch's own text changes with its state, so after the flip it has to be looked up by the
  // new one.
  EXPECT_TRUE(driver().showsText("关闭自动投标"));
  EXPECT_TRUE(driver().flipSwitch("推送"));
  EXPECT_TRUE(form->plain->isOn());

  // The touch lands on the view lying over the switch. That still counts as tapped, so hitView and
  // the switch's state are what tell that nothing was flipped.
  auto r = driver().flipSwitch("自动投标");
  EXPECT_TRUE(r.tapped) << r.reason;
  EXPECT_EQ(r.hitView, form->cover);
  EXPECT_EQ(form->coverTaps, 1);
  EXPECT_FALSE(form->guarded->isOn());

  EXPECT_EQ(driver().tryFlipSwitch("没有").failure, TapFailure::notFound);
  form->plain->setEnabled(false);
  EXPECT_EQ(driver().tryFlipSwitch("推送").failure, TapFailure::disabled);
}

}  // namespace
