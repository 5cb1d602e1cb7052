/*
 * Builds the three-tab main frame, opens further screens over it and passes push payloads on. Each
 * tab's screen gets its own navigation stack, while screens opened by itemButtonTappedAtIndex are
 * presented over the whole frame. A payload arrives as a notification, waits in info_ for a short
 * delay and then goes to the router installed through setPushRouter. That router is shared by all
 * frames, so it outlives the replacement of any one of them.
 */
#include "shell/RootTabBarViewController.h"

#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/UIImageExtension.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/web/URLRequest.h"

namespace {

RootTabBarViewController::PushRouter& pushRouter() {
  // Made on first use, so a router can be installed before any frame exists and without regard to
  // the order of static initialisation.
  static RootTabBarViewController::PushRouter router;
  return router;
}

}  // namespace

std::shared_ptr<RootTabBarViewController> RootTabBarViewController::create() {
  return ui::ViewController::make<RootTabBarViewController>();
}

void RootTabBarViewController::setPushRouter(PushRouter router) {
  pushRouter() = std::move(router);
}

void RootTabBarViewController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  info_ = Json::object();
  tabBar()->setTranslucent(false);
  // The observer is kept in a member of this frame, so a strong pointer in its callback would form
  // a cycle and keep the frame alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  tongzhiObserver_ = base::NotificationCenter::defaultCenter().observe(
      kTongzhiNotification, [weak](const base::Notification& notification) {
        if (auto self = std::static_pointer_cast<RootTabBarViewController>(weak.lock())) {
          self->tongzhi(notification);
        }
      });
  setEdgesForExtendedLayout(ui::RectEdge::none);
  addAllChildVcs();
  // Account details are requested only when a user id is stored; the answer is not handled here.
  if (AppDefaultUtil::sharedInstance().getDefaultUserId()) ZHttpService::instance().getUserInfo();
}

void RootTabBarViewController::addAllChildVcs() {
  struct Tab {
    ScreenFactory::Screen screen;
    const char* title;
    const char* imageName;
    const char* selectedImageName;
  };
  // The order of the rows is the order of the tabs, so moving a row renumbers them: home is 0, the
  // investment market 1 and the account 2.
  static const Tab kTabs[] = {
      {ScreenFactory::Screen::home, "青岚贷", "shouye1", "shouye"},
      {ScreenFactory::Screen::investMarket, "投资", "faxian1", "faxian"},
      {ScreenFactory::Screen::account, "我", "wode1", "wode"},
  };
  std::vector<std::shared_ptr<ui::ViewController>> stacks;
  for (const auto& tab : kTabs) {
    auto child = ScreenFactory::make(tab.screen);
    // Has to run before the home tab's own title is set, because it calls setTitle with the brand
    // name and would overwrite that text.
    addOneChlildVcTitleImageNameSelectedImageName(child, tab.title, tab.imageName, tab.selectedImageName);
    // The home page's bar keeps the brand while its tab reads "精选".
    if (tab.screen == ScreenFactory::Screen::home) child->tabBarItem()->setTitle("精选");
    stacks.push_back(ui::NavigationController::initWithRootViewController(child));
  }
  setViewControllers(std::move(stacks));
  tabBar()->setBackgroundColor(ui::Color::whiteColor());
}

void RootTabBarViewController::addOneChlildVcTitleImageNameSelectedImageName(
    const std::shared_ptr<ui::ViewController>& child, const std::string& title, const std::string& imageName,
    const std::string& selectedImageName) {
  child->setTitle(title);
  auto item = child->tabBarItem();
  item->setImage(UIImageExtension::imageWithName(imageName));
  item->setTitleTextAttributesForState({ui::Font::systemFontOfSize(10), ui::Color::rgb255(128, 128, 128), {}},
                                       ui::ControlState::normal);
  // Only the colour changes on selection; no font is given here, unlike the normal state above.
  item->setTitleTextAttributesForState({std::nullopt, ui::Color::rgb255(191, 46, 46), {}},
                                       ui::ControlState::selected);
  // The selected icons carry the brand colour themselves; a tint would flatten them.
  if (auto selected = UIImageExtension::imageWithName(selectedImageName)) {
    item->setSelectedImage(selected->imageWithRenderingMode(ui::Image::RenderingMode::alwaysOriginal));
  }
}

// Indexes from 0 to 3 have an action and any other is ignored. Where a login is needed and
// missing, the login screen is presented in place of the wanted one, and the wanted screen is not
// remembered for afterwards.
void RootTabBarViewController::itemButtonTappedAtIndex(unsigned index) {
  using Screen = ScreenFactory::Screen;
  switch (index) {
    case 0: {
      // Made on the first call and reused; it is not added to any view here and serves just to
      // load the "tel:" address.
      if (!webView_) webView_ = ui::WebView::create();
      // The platform offers the call; a device that cannot call does whatever it does with "tel:".
      if (auto request =
              ui::URLRequest::requestWithURL("tel:" + base::BuildSettings::current().serviceHotline)) {
        webView_->loadRequest(*request);
      }
      break;
    }
    case 1:
      presentInNavigation(ZHttpService::isNotLogin() ? Screen::login : Screen::referral);
      break;
    case 2:
      // The order of the tests matters: the bank account is looked at first, then the login, so
      // the alert is reached only by a user who is logged in and has no account yet.
      if (AppDefaultUtil::sharedInstance().isBankAccount()) {
        presentInNavigation(Screen::loanApplication);
      } else if (ZHttpService::isNotLogin()) {
        presentInNavigation(Screen::login);
      } else {
        auto self = sharedFromThisAs<RootTabBarViewController>();
        ui::AlertView::create(kEscrowAlertTitle, "", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                              {"去开通"})
            ->show();
      }
      break;
    case 3:
      presentInNavigation(ZHttpService::isNotLogin() ? Screen::login : Screen::taskList);
      break;
    default:
      break;
  }
}

void RootTabBarViewController::tongzhi(const base::Notification& notification) {
  info_ = notification.userInfo();
  // A second payload within the delay replaces the first, and both routings then carry the newer one.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // tiaozhuan reads info_ when the delay ends, not when it is scheduled. The weak pointer lets a
  // frame released in the meantime drop its routing.
  base::RunLoop::main().after(kLaunchPushDelay, [weak] {
    if (auto self = std::static_pointer_cast<RootTabBarViewController>(weak.lock())) self->tiaozhuan();
  });
}

void RootTabBarViewController::tiaozhuan() {
  // The router is outside code that may replace the window's root; this reference keeps the frame
  // valid until the call returns.
  auto protector = shared_from_this();
  // With no router installed the payload goes nowhere, though info_ still holds it.
  if (const auto& router = pushRouter()) router(*this, info_);
}

void RootTabBarViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Index 1 is the "去开通" button of the alert made in itemButtonTappedAtIndex; cancelling does
  // nothing. Another button placed before it would shift this number.
  if (buttonIndex == 1) openBank();
}

void RootTabBarViewController::openBank() {
  presentInNavigation(ScreenFactory::Screen::escrowAccount);
}

// Each call makes a fresh screen in a navigation controller of its own, which gives it a bar and
// leaves the stacks of the tabs as they were.
void RootTabBarViewController::presentInNavigation(ScreenFactory::Screen screen) {
  auto navigation = ui::NavigationController::initWithRootViewController(ScreenFactory::make(screen));
  presentViewController(navigation, true);
}
