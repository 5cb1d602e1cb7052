/*
 * Keeps one Screen for the whole process, constructed when first asked for.
 */
#include "platform/ui/Screen.h"

namespace ui {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

}  // namespace ui
