#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/widgets/PDQPullDownMenu.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"

// The frame of the record screens that choose their kind in a pull-down menu over a red bar instead of
// a navigation bar: the bar with its back arrow, and the list under it.
namespace RecordMenuScreen {

inline constexpr double kBarHeight = 44;

struct MenuBar {
  std::shared_ptr<PDQPullDownMenu> menu;
  // The arrow at the bar's left; its owner gives it the action that closes the screen.
  std::shared_ptr<ui::Button> backButton;
};

// The red menu bar at the top of `view`, showing `titles` with the row `index` first. Blank buttons take
// the taps beside the title, so only its middle 120 points open the menu.
MenuBar addMenuBar(ui::View& view, const std::vector<std::string>& titles, int index);

// A plain list under the bar, rows `rowHeight` high, separators from the left edge and a grey line
// under the last row.
std::shared_ptr<ui::TableView> addTable(ui::View& view, double rowHeight);

}  // namespace RecordMenuScreen
