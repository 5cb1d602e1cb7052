#pragma once

#include <memory>
#include <optional>
#include <string>

class PushWebViewController;

namespace ui {
class ViewController;
}

// The purchase road that both transfer details share: the login gate, a purchase held over the login
// and taken up again once the login succeeded, and the server's auction page with the enciphered
// transfer id.
class AuctionPurchase {
 public:
  static constexpr const char* kAuctionPath = "/front/debt/auctionApp";

  // Whether the purchase may go on at once. When nobody is logged in the login screen is presented over
  // `screen` and the purchase waits for it.
  bool passLoginGate(ui::ViewController& screen);
  // Called when the screen is back on top: whether a purchase that waited for the login may go on now.
  // A login closed without success drops it.
  bool takeUpAfterLogin();
  bool isWaitingForLogin() const { return waiting_; }

  // Pushes the auction page of transfer `id` onto the screen's navigation controller, with the closing
  // mode `type` and the title `title`. Nothing happens while the screen is not on top (a page is already
  // on its way); when the id cannot be enciphered the busy message shows instead.
  static std::shared_ptr<PushWebViewController> openAuctionPage(ui::ViewController& screen, long id,
                                                                const std::optional<std::string>& type,
                                                                const std::string& title);

 private:
  bool waiting_ = false;
};
