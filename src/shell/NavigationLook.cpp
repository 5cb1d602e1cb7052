#include "shell/NavigationLook.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"

void applyNavigationLook(ui::NavigationBar& bar, const ui::Font& titleFont, bool flat) {
  if (flat) {
    bar.setBackgroundImageForBarMetrics(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
    bar.setShadowImage(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
  }
  bar.setTranslucent(false);
  bar.setBarStyle(ui::BarStyle::black);
  bar.setTitleTextAttributes(ui::TextAttributes{titleFont, ui::Color::whiteColor(), {}});
  bar.setBarTintColor(ui::Color::rgb255(191, 46, 46));
}
