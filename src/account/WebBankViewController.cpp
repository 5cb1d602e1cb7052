/*
 * Shows the escrow page under a styled bar and leaves it by replacing the tab frame. The back item
 * does so at once through butClick, while finishFlow waits kFrameDelay first; both end on the
 * account tab.
 */
#include "account/WebBankViewController.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/ShellRouting.h"

namespace {

const ui::Color kBackground = ui::Color::rgb255(0xF0, 0xF0, 0xF0);

}  // namespace

void WebBankViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("汇付天下");
  view()->setBackgroundColor(kBackground);
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18));
  }
  auto back = backArrowItem(ui::BarButtonItem::targetAction(sharedFromThisAs<WebBankViewController>(),
                                                            &WebBankViewController::butClick),
                            ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
  // The page gets the same background colour as the view around it, so the two match.
  loadPage(view()->bounds(), kBackground);
}

// As UserIDViewController presents it, this page is the root of its own navigation controller with
// nothing beneath it to pop, so going back swaps the frame instead.
void WebBankViewController::butClick() {
  ShellRouting::showTabFrame(ShellRouting::kAccountTab);
}

void WebBankViewController::startAnim() {
  butClick();
}

void WebBankViewController::finishFlow() {
  // The new frame replaces the whole window, so it comes even when this screen is gone by then.
  base::RunLoop::main().after(kFrameDelay, [] { ShellRouting::showTabFrame(ShellRouting::kAccountTab); });
}
