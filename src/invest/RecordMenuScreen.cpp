/*
 * Builds the two parts of a record screen's frame, the red menu bar and the list below it, and
 * adds them to the caller's view. The functions keep nothing: the caller holds the returned views
 * and gives the back button its action. The bar's height comes from the menu's own bounds while
 * the list starts at kBarHeight, so the two have to agree.
 */
#include "invest/RecordMenuScreen.h"

#include "core/widgets/PictureButtonLabels.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"

namespace RecordMenuScreen {

MenuBar addMenuBar(ui::View& view, const std::vector<std::string>& titles, int index) {
  MenuBar bar;
  bar.menu = PDQPullDownMenu::initWithArraySelectedColorAddSelect({titles}, ui::Color::redColor(), index);
  bar.menu->setBackgroundColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  const double width = bar.menu->bounds().width(), height = bar.menu->bounds().height();

  auto arrow = ui::ImageView::create(ui::Image::named("jiantou"));
  arrow->setFrame(ui::Rect(15, 34, 12, 20));
  // The touch area reaches 30 points past the arrow: 15 + 12 + 30 makes it 57 wide, over the bar's
  // full height.
  bar.backButton = ui::Button::create(ui::Rect(0, 0, arrow->frame().maxX() + 30, height));
  bar.backButton->addSubview(arrow);
  bar.backButton->setAccessibilityLabel(PictureButtonLabels::kBack);
  bar.backButton->setAccessibilityTraits(ui::AccessibilityTrait::button | ui::AccessibilityTrait::backButton);
  bar.menu->addSubview(bar.backButton);
  // The left guard starts where the back button ends. On a bar 320 wide the guards cover 57 to 100
  // and 220 to 320, leaving 100 to 220 for the menu.
  const double left = bar.backButton->frame().maxX();
  // Both sides of the title only keep a touch there from opening the menu: nothing for a reader or Tab.
  for (const ui::Rect side : {ui::Rect(left, 0, width / 2 - 60 - left, height),
                              ui::Rect(width / 2 + 60, 0, width / 2 - 60, height)}) {
    auto guard = ui::Button::create(side);
    guard->setIsAccessibilityElement(false);
    bar.menu->addSubview(guard);
  }
  view.addSubview(bar.menu);
  return bar;
}

std::shared_ptr<ui::TableView> addTable(ui::View& view, double rowHeight) {
  const ui::Rect bounds = view.bounds();
  // The list takes the height left under the bar: a view 568 high gives a table 524 high.
  auto table = ui::TableView::create(ui::Rect(0, kBarHeight, bounds.width(), bounds.height() - kBarHeight),
                                     ui::TableViewStyle::plain);
  table->setRowHeight(rowHeight);
  table->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
  auto footer = ui::View::create(ui::Rect(0, 0, bounds.width(), 1));
  footer->setBackgroundColor(ui::Color::rgb255(0xA6, 0xA6, 0xA6));
  table->setTableFooterView(footer);
  view.addSubview(table);
  return table;
}

}  // namespace RecordMenuScreen
