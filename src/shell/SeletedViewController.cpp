#include "shell/SeletedViewController.h"

#include "platform/ui/Color.h"

void SeletedViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
}
