/*
 * Paints its view white after the base class's own loading.
 */
#include "shell/SeletedViewController.h"

#include "platform/ui/graphics/Color.h"

void SeletedViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
}
