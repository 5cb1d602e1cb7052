/*
 * Checks the placeholder strip shown for an empty list: defaultView sizes itself from the current
 * screen, a label fills it, and a table can take it as its header. The screen size must therefore
 * be set before the strip is made.
 */
#include "core/widgets/NoDataView.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/TableView.h"

namespace {

class NoDataViewTest : public testing::AppTest {};

TEST_F(NoDataViewTest, DefaultViewIsAsWideAsTheScreenAndFiftySevenHundredTenthsOfItsHeight) {
  struct Case {
    ui::Size screen;
    double height;
  };
  // The height is 50 / 710 of the screen's: 568 gives exactly 40, 480 about 33.8.
  const Case cases[] = {{{320, 480}, 480.0 * 50 / 710}, {{320, 568}, 40.0}, {{375, 667}, 667.0 * 50 / 710}};
  for (const auto& c : cases) {
    ui::Screen::main().setSize(c.screen);
    auto strip = NoDataView::defaultView();
    EXPECT_EQ(strip->frame().origin, (ui::Point{0, 0})) << c.screen;
    EXPECT_EQ(strip->frame().size.width, c.screen.width) << c.screen;
    EXPECT_DOUBLE_EQ(strip->frame().size.height, c.height) << c.screen;
    ASSERT_NE(strip->label(), nullptr);
    EXPECT_EQ(strip->label()->frame(), strip->bounds()) << c.screen << ": the label fills the strip";
  }
}

TEST_F(NoDataViewTest, LabelShowsTheGreyCentredPlaceholderText) {
  auto strip = NoDataView::defaultView();
  auto label = strip->label();
  EXPECT_EQ(label->text(), "暂无记录");
  EXPECT_EQ(label->textAlignment(), ui::TextAlignment::center);
  EXPECT_EQ(label->textColor(), ui::Color::rgb255(170, 169, 169));
  EXPECT_EQ(label->font(), ui::Label().font()) << "the label's default font";
  EXPECT_EQ(label->superview().get(), strip.get());
}

TEST_F(NoDataViewTest, AStripPlacedAwayFromTheOriginStillHoldsItsLabel) {
  auto strip = NoDataView::create(ui::Rect(0, 100, 320, 40));
  // The label's frame is in the strip's own coordinates; copied from the strip's frame it would
  // start at y 100, below a strip 40 high.
  EXPECT_EQ(strip->label()->frame(), ui::Rect(0, 0, 320, 40));
}

TEST_F(NoDataViewTest, AnEmptyListShowsThePlaceholderAsItsTableHeader) {
  auto screen = ui::ViewController::create();
  auto table = ui::TableView::create(ui::Screen::main().bounds());
  screen->view()->addSubview(table);
  // The header does not depend on rows, so the text shows although the table is given no data
  // source.
  table->setTableHeaderView(NoDataView::defaultView());
  showInWindow(screen);
  EXPECT_TRUE(driver().showsText("暂无记录"));
}

}  // namespace
