/*
 * These tests send presses, moves, releases, wheel turns and middle clicks to the router at screen
 * points, and check what the views under those points did. A press and release at one place act as
 * a tap, while a move in between makes a drag, which scrolls a list but neither opens a row nor
 * ends the editing. Points are worked out from views and keyboard keys as they stand at that
 * moment, so they must be looked up again once something has scrolled. The loop has to run until
 * idle, and a transition's time has to pass, before a new screen or newly made rows can be
 * checked.
 */
#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <string>

#include "InputRouterFixture.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"

namespace host {
namespace {

TEST_F(InputRouterTest, AClickIsATapOfWhatIsUnderThePointer) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  // openForm() clicks the row with this text, so the equal title shows that the click reached that
  // row and no neighbour.
  EXPECT_EQ(form->title(), "项目 3");
}

TEST_F(InputRouterTest, ADragMovesTheListWithThePointerAndAClickAfterItOpensTheRowNowThere) {
  auto table = tabs_->list()->tableView();
  const ui::Point start = centreOf("项目 5");
  input_.press(start);
  // Ten moves of 30 points each carry the pointer 300 points up, in small steps as a hand does,
  // and the release comes at the last of those points.
  for (int step = 1; step <= 10; ++step) input_.move(ui::Point{start.x, start.y - 30.0 * step});
  input_.release(ui::Point{start.x, start.y - 300});
  driver().runUntilIdle();
  // The bound is 250 and not the full 300, so the list may lag behind the pointer by up to 50
  // points.
  EXPECT_GE(table->contentOffset().y, 250) << "the list followed the finger up";
  EXPECT_EQ(driver().topControllerAs<demo::ProjectListController>(), tabs_->list()) << "a drag opens nothing";
  // The first row that the drag brought in from below the screen.
  std::string row;
  for (int n = 10; n < 40 && row.empty(); ++n) {
    if (driver().showsText("项目 " + std::to_string(n))) row = "项目 " + std::to_string(n);
  }
  // Without a row there would be no view to click, so the test stops here.
  ASSERT_FALSE(row.empty());
  click(centreOf(row));
  driver().advance(ui::ViewController::kTransitionDuration);
  auto form = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(form, nullptr);
  // The title must match the row seen after the drag; a hit test that used the positions from
  // before it would open another row.
  EXPECT_EQ(form->title(), row);
}

TEST_F(InputRouterTest, TheWheelScrollsTheListUnderThePointerWithinItsContent) {
  auto table = tabs_->list()->tableView();
  const ui::Point over = centreOf("项目 2");
  // A false result tells the caller that nothing moved: the offset is already at its smallest and
  // the negative amount would go above it.
  EXPECT_FALSE(input_.scroll(over, 0, -100)) << "the list is at its top already";
  EXPECT_TRUE(input_.scroll(over, 0, 120));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 120);
  driver().runUntilIdle();
  EXPECT_TRUE(driver().showsText("项目 4")) << "rows scrolled in are made as the loop turns";
  EXPECT_TRUE(input_.scroll(over, 0, 1e9));
  // The largest offset is the content's height less the visible height, plus the bottom inset.
  // With 2000 points of content, 800 visible and an inset of 50 it would be 1250.
  const double end = table->contentSize().height - table->bounds().height() + table->contentInset().bottom;
  EXPECT_DOUBLE_EQ(table->contentOffset().y, end) << "the wheel stops at the last row";
  EXPECT_FALSE(input_.scroll(ui::Point{-50, -50}, 0, 10)) << "nothing lies outside the screen";
}

TEST_F(InputRouterTest, AClickOnTheBarsBesideTheScreenEndsTheEditingADragThereDoesNot) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  const ui::Point bar{-20, 300};
  // The point has a negative x, left of the screen, so no view lies under it; the router still
  // tracks the press, and so can tell a click from a drag.
  input_.pressBesideScreen(bar);
  ASSERT_TRUE(input_.isPressed());
  input_.move(ui::Point{bar.x, bar.y + 80});
  // Released 80 points below the press, this counts as a drag and the password field stays first
  // responder. The second press is released where it began and ends the editing.
  input_.release(ui::Point{bar.x, bar.y + 80});
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  input_.pressBesideScreen(bar);
  input_.release(bar);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_FALSE(input_.isPressed());
}

TEST_F(InputRouterTest, AClickOutsideEveryTextInputEndsTheEditingADragDoesNot) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  // Blank background below the button and above the keyboard.
  const ui::Point submit = centreOf("提交");
  const ui::Point beside{submit.x, submit.y + 60};
  click(centreOf("手机号"));
  ASSERT_TRUE(ui::Keyboard::isVisible());
  // Guards the setup: if the keyboard reached up to this point, the clicks below would hit the
  // keyboard and not the blank background.
  ASSERT_LT(beside.y, ui::Keyboard::frame().y());

  click(centreOf("密码"));
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get())
      << "another input takes over";
  input_.press(beside);
  input_.move(ui::Point{beside.x - 80, beside.y});
  input_.release(ui::Point{beside.x - 80, beside.y});
  driver().runUntilIdle();
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get()) << "a drag is no click";
  // The key is found by its label, since its place depends on the layout shown. A tap on it lies
  // outside every text input as well, yet it must type and leave the editing as it is.
  for (const auto& key : ui::Keyboard::keys()) {
    if (key.label != "a") continue;
    click(ui::Point{key.frame.x() + key.frame.width() / 2, key.frame.y() + key.frame.height() / 2});
  }
  EXPECT_EQ(form->passwordField()->text(), "a") << "the keyboard is part of the editing";
  EXPECT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());

  click(beside);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(ui::Keyboard::isVisible()) << "the keyboard no longer covers the form";
  // Ending the editing keeps what was typed.
  EXPECT_EQ(form->passwordField()->text(), "a");
}

TEST_F(InputRouterTest, TheOnScreenKeyboardTypesTheKeyUnderTheFingerWhenItLifts) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  ASSERT_TRUE(ui::Keyboard::isVisible());
  // Looks the key up at each call, so the point fits the layout then on screen. A missing label
  // fails the test but lets it go on, with the point at the origin.
  auto keyCentre = [](const std::string& label) {
    for (const auto& key : ui::Keyboard::keys()) {
      if (key.label == label)
        return ui::Point{key.frame.x() + key.frame.width() / 2, key.frame.y() + key.frame.height() / 2};
    }
    ADD_FAILURE() << "no key " << label;
    return ui::Point{};
  };
  click(keyCentre("1"));
  click(keyCentre("3"));
  click(keyCentre("8"));
  EXPECT_EQ(form->phoneField()->text(), "138");
  click(keyCentre("⌫"));
  EXPECT_EQ(form->phoneField()->text(), "13");
  // A finger that slides off its key types nothing, as on the phone.
  input_.press(keyCentre("5"));
  // The press was on 5 and the release is on 9, and neither is typed: the text is still "13".
  input_.release(keyCentre("9"));
  EXPECT_EQ(form->phoneField()->text(), "13");
}

// The middle button over a field puts the caret where it clicks (beginning the editing there) and is
// then ready for the primary selection's paste at the caret; over anything else it does nothing.
TEST_F(InputRouterTest, AMiddleClickInAFieldPastesAtThePointerAndElsewhereDoesNothing) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  phone->setText("1380000");
  // False tells the caller that there is no field here to paste into; the form also stays on top
  // and no editing begins.
  EXPECT_FALSE(input_.middleClick(centreOf("提交"))) << "the middle button presses no button";
  EXPECT_EQ(driver().topControllerAs<demo::ProjectDetailController>(), form);
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  const ui::Rect field = phone->convertRectToView(phone->bounds(), nullptr);
  // Two points inside the left edge, halfway down the field, so that a caret placed by the pointer
  // goes in front of the first digit.
  const ui::Point start{field.x() + 2, field.y() + field.height() / 2};
  // As a first click does, the first begins the editing at the end of the text.
  ASSERT_TRUE(input_.middleClick(start));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), phone.get());
  // The paste is requested first and its text handed over afterwards, so the caret must already be
  // in place when the request is made.
  ASSERT_TRUE(input_.requestPaste());
  input_.paste("9");
  EXPECT_EQ(phone->text(), "13800009");
  driver().advance(1);  // no double click
  // The field is being edited now, so the same point puts the caret at 0, and the 5 goes in front
  // of 13800009.
  ASSERT_TRUE(input_.middleClick(start));
  ASSERT_TRUE(input_.requestPaste());
  input_.paste("5");
  EXPECT_EQ(phone->text(), "513800009") << "pasted where the click put the caret";
}

}  // namespace
}  // namespace host
