/*
 * Renders controls to PNG files and compares each with a stored reference picture. The check box
 * and the text switch are placed on a white panel and painted straight from the view tree, while
 * the grid and the editable table are shown in a window and captured through the driver. Either
 * way the path of the new picture and that of its reference meet in ImageCompare::matches.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Painter.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/DemoEditableList.h"
#include "platform/testing/DemoGrid.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/pictures/ImageContext.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/TextSwitch.h"

namespace {

// The platform's newer controls against reference pictures: the grid, the check box and the text switch.
// Regenerate with QINGLAN_UPDATE_GOLDEN=1 after an intended change of the look, and look at them before
// keeping them.
class ControlsGolden : public testing::AppTest {
 protected:
  static std::string golden(const std::string& name) {
    return std::string(QINGLAN_GOLDEN_DIR) + "/" + name + ".png";
  }
  // The picture goes to the output directory under the reference's base name, which keeps the two
  // apart. EXPECT is used because gtest's ASSERT macros need a function returning void; after a
  // failed write the path is still returned.
  static std::string paint(ui::View& view, const std::string& name) {
    std::string path = testing::ImageCompare::outputDir() + "/" + name + ".png";
    EXPECT_TRUE(render::writePNG(view, path));
    return path;
  }
  // A box drawn here: a grey outline, and when checked a red fill with a white tick.
  static std::shared_ptr<ui::Image> boxImage(bool checked) {
    // 18 points at scale 2, so 36 pixels a side.
    ui::graphicsBeginImageContextWithOptions({18, 18}, false, 2);
    cairo_t* cr = ui::GraphicsContext::current();
    // Both branches use this path. Inset by 1, it leaves room for the outline: a 1.5 wide stroke
    // reaches 0.75 outwards, to 0.25 from the edge.
    cairo_rectangle(cr, 1, 1, 16, 16);
    if (checked) {
      cairo_set_source_rgb(cr, 0.75, 0.18, 0.18);
      // Filling also clears the path, so the stroke below draws the tick alone and not the
      // square's edge.
      cairo_fill(cr);
      cairo_move_to(cr, 4.5, 9);
      cairo_line_to(cr, 8, 12.5);
      cairo_line_to(cr, 14, 5.5);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    } else {
      cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
    // The image has to be taken while its context is still current, before the end call.
    auto image = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return image;
  }
};

TEST_F(ControlsGolden, CheckBoxUncheckedAndCheckedMatchTheReference) {
  auto panel = ui::View::create(ui::Rect(0, 0, 200, 80));
  panel->setBackgroundColor(ui::Color::whiteColor());
  for (int i = 0; i < 2; ++i) {
    // Tops at 10 and 45; the second box ends at 70, inside the panel's 80.
    auto box = ui::CheckBox::create(ui::Rect(20, 10 + 35 * i, 160, 25));
    box->setImageForState(boxImage(false), ui::ControlState::normal);
    box->setImageForState(boxImage(true), ui::ControlState::selected);
    box->setTitleForState("接受条款", ui::ControlState::normal);
    box->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    box->setChecked(i == 1);
    panel->addSubview(box);
  }
  EXPECT_TRUE(testing::ImageCompare::matches(paint(*panel, "check_box"), golden("check_box")));
}

TEST_F(ControlsGolden, TextSwitchOffAndOnMatchTheReference) {
  auto panel = ui::View::create(ui::Rect(0, 0, 200, 100));
  panel->setBackgroundColor(ui::Color::whiteColor());
  for (int i = 0; i < 2; ++i) {
    auto toggle = ui::TextSwitch::create(ui::Rect(20, 10 + 45 * i, 140, 35));
    toggle->setOnText("关闭自动投标");
    toggle->setOffText("开启自动投标");
    toggle->setTintColor(ui::Color::rgb255(0x99, 0x99, 0x99));
    toggle->setOnTintColor(ui::Color::rgb255(0x35, 0x91, 0x40));
    // Both toggles have the same texts and tints, so only this call makes them differ: the upper
    // is off, the lower on.
    toggle->setOn(i == 1);
    panel->addSubview(toggle);
  }
  EXPECT_TRUE(testing::ImageCompare::matches(paint(*panel, "text_switch"), golden("text_switch")));
}

TEST_F(ControlsGolden, ThreeColumnGridMatchesItsReference) {
  showInWindow(demo::GridController::create(20));
  std::string shot = driver().snapshot("grid_three_columns.png");
  // Without a picture there is nothing to compare, so the test stops here.
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("grid_three_columns")));
}

TEST_F(ControlsGolden, TableEditingWithTwoRowsSelectedMatchesItsReference) {
  auto list = demo::EditableListController::create({12});
  showInWindow(list);
  // Lets the second tap add to the selection instead of replacing it. Editing then starts
  // unanimated, so the snapshot does not catch a transition.
  list->tableView()->setAllowsMultipleSelectionDuringEditing(true);
  list->tableView()->setEditingAnimated(true, false);
  ASSERT_TRUE(driver().tap("消息 2"));
  ASSERT_TRUE(driver().tap("消息 4"));
  std::string shot = driver().snapshot("table_editing_selected.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("table_editing_selected")));
}

TEST_F(ControlsGolden, RowSwipedToShowItsDeleteButtonMatchesItsReference) {
  auto list = demo::EditableListController::create({12});
  showInWindow(list);
  // Section 0, row 2, counted from zero: the third row. The button is opened by a direct call, so
  // no drag gesture is exercised here.
  ASSERT_TRUE(list->tableView()->showDeleteConfirmationForRowAtIndexPath({0, 2}));
  std::string shot = driver().snapshot("table_row_swiped.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("table_row_swiped")));
}

}  // namespace
