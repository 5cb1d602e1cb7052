#include "shell/PushWebViewController.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "shell/ShellRouting.h"

void PushWebViewController::initNaviBar() {
  // The rest of the bar stays as the caller styled it.
  if (auto navigation = navigationController()) {
    navigation->navigationBar()->setTitleTextAttributes(
        ui::TextAttributes{ui::Font::fontWithNameSize("Arial-BoldMT", 18), ui::Color::whiteColor(), {}});
  }
  WebFlowViewController::initNaviBar();
}

void PushWebViewController::clickedCloseItem() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void PushWebViewController::startAnim() {
  ShellRouting::showTabFrame(ShellRouting::kAccountTab);
}

void PushWebViewController::startAnim1() {
  ShellRouting::showInvestView();
}

void PushWebViewController::closeAfterResult() {
  // The frame steps replace the whole window, so they run even when this screen is gone by then.
  if (type_ == kTypeAccountFrame) {
    base::RunLoop::main().after(kFrameDelay, [] { startAnim(); });
  } else if (type_ == kTypePop) {
    clickedCloseItem();
  } else if (type_ == kTypeInvestFrame) {
    base::RunLoop::main().after(kFrameDelay, [] { startAnim1(); });
  } else {
    dismissViewControllerAnimatedCompletion(true);
  }
}
