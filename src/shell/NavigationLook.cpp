#include "shell/NavigationLook.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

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

void applySecondaryBar(ui::ViewController& screen, const std::string& title, std::function<void()> back) {
  screen.setTitle(title);
  if (auto navigation = screen.navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18),
                        /*flat=*/true);
  }
  auto item = ui::BarButtonItem::initWithImageStyleTargetAction(ui::Image::named("nav_back"),
                                                                ui::BarButtonItem::Style::plain,
                                                                [back = std::move(back)](ui::BarButtonItem&) {
                                                                  if (back) back();
                                                                });
  item->setTintColor(ui::Color::whiteColor());
  screen.navigationItem()->setLeftBarButtonItem(item);
}
