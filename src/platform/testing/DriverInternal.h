#pragma once

// The driver's own helpers, shared by its sources; nothing else includes this.
#include <string>

namespace ui {
class View;
}  // namespace ui

namespace testing::driver_internal {

// A view as a failure names it: its kind, first text, identifier and frame.
std::string describe(const ui::View& view);
std::string quoted(const std::string& s);

}  // namespace testing::driver_internal
