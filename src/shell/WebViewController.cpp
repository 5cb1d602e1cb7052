/*
 * Styles the navigation bar and the background of a web page screen, runs the base class's own bar
 * setup, and dismisses the screen with animation when its close item is clicked.
 */
#include "shell/WebViewController.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "shell/NavigationLook.h"

void WebViewController::initNaviBar() {
  // Without a navigation controller only this styling is skipped.
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  WebFlowViewController::initNaviBar();
  closeItem()->setTintColor(ui::Color::whiteColor());
}

void WebViewController::clickedCloseItem() {
  dismissViewControllerAnimatedCompletion(true);
}
