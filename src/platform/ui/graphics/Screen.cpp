/*
 * Holds the one shared Screen, made on first use.
 */
#include "platform/ui/graphics/Screen.h"

namespace ui {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

}  // namespace ui
