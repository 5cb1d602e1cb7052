/*
 * Leads a purchase from the login check to the auction web page. passLoginGate() presents the
 * login screen and notes the wait when nobody is logged in, takeUpAfterLogin() says once whether
 * to go on, and openAuctionPage() encrypts the id into the page address and pushes the page.
 */
#include "transfer/AuctionPurchase.h"

#include "core/api/FieldEncryption.h"
#include "core/api/ServerReply.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"

bool AuctionPurchase::passLoginGate(ui::ViewController& screen) {
  if (!ZHttpService::isNotLogin()) return true;
  waiting_ = true;
  screen.presentViewController(
      ui::NavigationController::initWithRootViewController(ScreenFactory::make(ScreenFactory::Screen::login)),
      true);
  return false;
}

bool AuctionPurchase::takeUpAfterLogin() {
  if (!waiting_) return false;
  // Cleared whatever the outcome, so an abandoned login is not taken up later.
  waiting_ = false;
  return ZHttpService::isLogin();
}

std::shared_ptr<PushWebViewController> AuctionPurchase::openAuctionPage(
    ui::ViewController& screen, long id, const std::optional<std::string>& type, const std::string& title) {
  auto navigation = screen.navigationController();
  // Only the screen on top may push, so a second tap after the page is pushed opens nothing more.
  if (!navigation || navigation->topViewController().get() != &screen) return nullptr;
  const auto debtIdSign = encryptField(std::to_string(id));
  if (!debtIdSign) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kServerBusy);
    return nullptr;
  }
  auto page = ui::ViewController::make<PushWebViewController>();
  page->setUrl(base::BuildSettings::current().apiBaseAddress + kAuctionPath + "?debtIdSign=" + *debtIdSign);
  page->setType(type);
  if (!title.empty()) page->setTitle(title);
  navigation->pushViewController(page, true);
  return page;
}
