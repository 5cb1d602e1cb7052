#include "shell/WebViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

void WebViewController::initNaviBar() {
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    // Empty images: a flat bar without the hairline.
    bar->setBackgroundImageForBarMetrics(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
    bar->setShadowImage(ui::Image::filled(ui::Color::clearColor(), ui::Size{1, 1}));
    bar->setTranslucent(false);
    bar->setBarStyle(ui::BarStyle::black);
    bar->setTitleTextAttributes(
        ui::TextAttributes{ui::Font::fontWithNameSize("Arial-BoldMT", 18), ui::Color::whiteColor(), {}});
    bar->setBarTintColor(ui::Color::rgb255(191, 46, 46));
  }
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  WebFlowViewController::initNaviBar();
  closeItem()->setTintColor(ui::Color::whiteColor());
}

void WebViewController::clickedCloseItem() {
  dismissViewControllerAnimatedCompletion(true);
}
