/*
 * Shows the account tab: a header with avatar and two amounts, an action bar for recharge,
 * automatic bidding and withdrawal, and a table of menu rows. The account data lives in the shared
 * UserInfoHolder record; update() copies it into members and labels, and the tap handlers decide
 * from those copies and from the marks kept by AppDefaultUtil. A tap normally passes a login
 * check, sometimes also an escrow-account or balance check, before present() shows the next
 * screen. Turning automatic bidding off is the one request this class sends through its own
 * client, and its answer changes the stored mark and the switch together.
 */
#include "account/ProfileViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "account/MemberLook.h"
#include "account/NowInvestMoneyVCtr.h"
#include "account/OptionsController.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/web/ImageViewWebCache.h"
#include "shell/ScreenFactory.h"
#include "shell/WebViewController.h"

namespace {

// Registration in initView() and dequeuing in the cell method must use the same identifier.
constexpr const char* kCellIdentifier = "Cell";

double screenWidth() {
  return ui::Screen::main().bounds().width();
}

// Sizes below are written as points of a 320 by 568 screen and scaled to the real one: 61.0 / 568
// * H is 61 points at height 568 and about 71.6 at height 667.
double screenHeight() {
  return ui::Screen::main().bounds().height();
}

// A missing id and an empty one both count as no user.
bool hasStoredUserId() {
  const auto id = AppDefaultUtil::sharedInstance().getDefaultUserId();
  return id && !id->empty();
}

}  // namespace

// The line takes the last 0.75 of a 45-point row (44.25 + 0.75), scaled like the row height, so
// the two must change together. It is only created here; the table's cell method attaches it or
// takes it off.
MyTableViewCell::MyTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  const double W = screenWidth();
  const double H = screenHeight();
  lineView_ = ui::View::create(ui::Rect(0, 44.25 / 568 * H, W, 0.75 / 568 * H));
  lineView_->setBackgroundColor(MemberLook::thinLine());
}

void MyTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Rect frame = lineView_->frame();
  // The icon's position is known only after the base class has laid out the cell. The line keeps
  // its full width, so it starts under the icon and still reaches the right edge.
  frame.origin.x = imageView()->frame().x();
  lineView_->setFrame(frame);
}

std::shared_ptr<ProfileViewController> ProfileViewController::create() {
  auto tab = ui::ViewController::make<ProfileViewController>();
  tab->setTitle(kTitle);
  return tab;
}

// The order matters: the table built by initView() reads the arrays, update() writes to the views,
// and updateAutoButtonStatus() reads the isLogin_ that update() has just set.
void ProfileViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<ProfileViewController> weak = sharedFromThisAs<ProfileViewController>();
  // The handler holds the page weakly, so the subscription does not keep the tab alive.
  userInfoObserver_ =
      base::NotificationCenter::defaultCenter().observe("updateUserInfo", [weak](const auto&) {
        if (auto self = weak.lock()) self->update();
      });
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  initDataSouce();
  initView();
  update();
  updateAutoButtonStatus();
}

// The two arrays run in parallel: the cell method takes the picture at the title's section and row
// without a check of its own. tableViewDidSelectRowAtIndexPath() also goes by these positions, so
// a row moved here must be moved there too.
void ProfileViewController::initDataSouce() {
  titleArray_ = {{"投资记录", "青岚币", "新闻动态"}, {"设置", "帮助与反馈"}};
  imageArray_ = {{"touzijilu", "quendalbi", "my_news"}, {"shezhi", "bangzhufankui"}};
}

void ProfileViewController::initView() {
  const double W = screenWidth();
  const double H = screenHeight();
  scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, W, view()->bounds().height()));
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBackgroundColor(ui::Color::rgb255(0xF1, 0xEE, 0xEA));
  view()->addSubview(scrollView_);

  initHeader(W, H);
  initActionBar(W, H);

  // Header and action bar take 214 + 61 = 275 points of 568, which leaves 293 for the table. Its
  // five rows of 45 and two headers of 15 need about 255, so the menu fits without scrolling
  // inside the table.
  const double barBottom = 214.0 / 568 * H + 61.0 / 568 * H;
  tableView_ = ui::TableView::create(ui::Rect(0, barBottom, W, H - barBottom), ui::TableViewStyle::grouped);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  auto self = sharedFromThisAs<ProfileViewController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->registerClassForCellReuseIdentifier<MyTableViewCell>(kCellIdentifier);
  scrollView_->addSubview(tableView_);
  // The table ends at H, so the content is H + 10 high and the outer scroll view can still move a
  // little.
  scrollView_->setContentSize(ui::Size{view()->bounds().width(), tableView_->frame().maxY() + 10});
}

void ProfileViewController::initHeader(double W, double H) {
  auto self = sharedFromThisAs<ProfileViewController>();
  auto header = ui::ImageView::create(ui::Rect(0, 0, view()->bounds().width(), 214.0 / 568 * H));
  header->setBackgroundColor(MemberLook::brandRed());
  // The avatar and the figure buttons sit inside this image view, so it has to accept touches for
  // them to be tapped.
  header->setUserInteractionEnabled(true);
  scrollView_->addSubview(header);

  const double side = 69.0 / 568 * H;
  userIcon_ = ui::Button::create(ui::Rect((header->frame().width() - side) / 2, 60.0 / 568 * H, side, side));
  // A radius of half the side makes a circle, and the clipping below cuts the picture to it.
  userIcon_->layer().setCornerRadius(side / 2);
  userIcon_->setClipsToBounds(true);
  userIcon_->layer().setBorderWidth(1);
  userIcon_->layer().setBorderColor(ui::Color::whiteColor());
  userIcon_->setBackgroundImageForState(ui::Image::named("default_head"), ui::ControlState::normal);
  userIcon_->setAccessibilityIdentifier("userIcon");
  userIcon_->setAccessibilityLabel(PictureButtonLabels::kAvatar);
  userIcon_->addTarget(self, &ProfileViewController::login, ui::ControlEvents::touchUpInside);
  header->addSubview(userIcon_);

  Tel_ = ui::Label::create(ui::Rect(0, userIcon_->frame().maxY() + 12.0 / 568 * H, W, 13.0 / 568 * H));
  Tel_->setTextAlignment(ui::TextAlignment::center);
  Tel_->setFont(ui::Font::fontWithNameSize("Arial", 13));
  Tel_->setTextColor(ui::Color::whiteColor());
  // This text is provisional: viewDidLoad() calls update() right after the views are built, and
  // that sets the label from the record. A missing stored account gives an empty label.
  Tel_->setText(ZHttpService::isNotLogin()
                    ? "立即登录"
                    : AppDefaultUtil::sharedInstance().getDefaultAccount().value_or(""));
  header->addSubview(Tel_);

  const double stripHeight = 48.0 / 568 * H;
  auto strip = ui::ImageView::create(ui::Rect(0, header->frame().height() - stripHeight, W, stripHeight));
  strip->setImage(ui::Image::named("透明"));
  strip->setUserInteractionEnabled(true);
  header->addSubview(strip);

  // Two equal buttons share the strip with a thin divider: at width 320 each gets (320 - 1) / 2 =
  // 159.5 points.
  const double buttonWidth = (strip->frame().width() - 1.0 / 320 * W) / 2;
  auto figureButton = [&](double x, int tag, const char* image, const std::string& title) {
    auto button = ui::Button::create(ui::Rect(x, 0, buttonWidth, stripHeight));
    // Both buttons call moneyAction(), which tells them apart by this tag alone.
    button->setTag(tag);
    button->setImageForState(ui::Image::named(image), ui::ControlState::normal);
    button->setTitleForState(title, ui::ControlState::normal);
    button->titleLabel()->setNumberOfLines(0);
    button->titleLabel()->setLineBreakMode(ui::LineBreakMode::wordWrapping);
    button->titleLabel()->setTextAlignment(ui::TextAlignment::left);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(12.0 / 568 * H));
    button->setImageEdgeInsets({0, -10.0 / 320 * W, 0, 0});
    button->setTitleEdgeInsets({0, 10.0 / 320 * W, -2.0 / 568 * H, 0});
    button->addTarget(self, &ProfileViewController::moneyAction, ui::ControlEvents::touchUpInside);
    strip->addSubview(button);
    return button;
  };
  oneButton_ = figureButton(0, kBalanceTag, "keyongyue", std::string(kBalanceCaption) + "0");
  auto divider = ui::View::create(ui::Rect(oneButton_->frame().maxX(), 0, 1.0 / 320 * W, stripHeight));
  divider->setBackgroundColor(ui::Color::rgb255(0xB4, 0x3F, 0x3F));
  strip->addSubview(divider);
  twoButton_ =
      figureButton(divider->frame().maxX(), kCorpusTag, "zaitouzijin", std::string(kCorpusCaption) + "0");
}

void ProfileViewController::initActionBar(double W, double H) {
  auto self = sharedFromThisAs<ProfileViewController>();
  const double barHeight = 61.0 / 568 * H;
  auto bar = ui::View::create(ui::Rect(0, 214.0 / 568 * H, W, barHeight));
  bar->setBackgroundColor(ui::Color::whiteColor());
  scrollView_->addSubview(bar);

  // Builds a button one third of the bar wide. Recharge takes the left third and withdrawal the
  // right; the middle is left for the switch.
  auto barButton = [&](double x, const char* image, const char* title, ui::Color color) {
    auto button = ui::Button::create(ui::Rect(x, 0, W / 3, barHeight));
    button->setImageForState(ui::Image::named(image), ui::ControlState::normal);
    button->setTitleForState(title, ui::ControlState::normal);
    button->setTitleColorForState(color, ui::ControlState::normal);
    button->titleLabel()->setTextAlignment(ui::TextAlignment::center);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14.0 / 568 * H));
    bar->addSubview(button);
    return button;
  };
  auto rechargeButton = barButton(0, "chongzhi", "充值", MemberLook::brandRed());
  rechargeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  // The width of icon and title together, used to set the title under the icon. With a width of 60
  // on a 320-point screen the title's left inset is 37 - 30 = 7. The negative top and bottom
  // insets lift the icon and lower the title.
  const double contentWidth = rechargeButton->imageView()->frame().width() +
                              rechargeButton->titleLabel()->sizeThatFits(ui::Size{W, H}).width;
  rechargeButton->setImageEdgeInsets({-17.0 / 568 * H, 35.0 / 320 * W, 0, 0});
  rechargeButton->setTitleEdgeInsets({0, 37.0 / 320 * W - contentWidth / 2, -30.0 / 568 * H, 0});
  rechargeButton->addTarget(self, &ProfileViewController::recharge, ui::ControlEvents::touchUpInside);

  // Mirrors the recharge button from the right edge. It reuses contentWidth measured there, which
  // suits a title of the same length, two characters in the same font; a longer title would need
  // its own measure.
  auto withdrawButton = barButton(2 * W / 3, "tixian", "取现", ui::Color::rgb255(0x35, 0x91, 0x40));
  withdrawButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::right);
  withdrawButton->setTitleEdgeInsets({0, 0, -30.0 / 568 * H, 35.0 / 320 * W});
  withdrawButton->setImageEdgeInsets({-17.0 / 568 * H, 0, 0, 35.0 / 320 * W - contentWidth / 2});
  withdrawButton->addTarget(self, &ProfileViewController::outMoneyAction, ui::ControlEvents::touchUpInside);

  const double switchHeight = 35.0 / 568 * H;
  // The switch reaches 10 points into both neighbours: at width 320 it runs from about 96.7 to
  // 223.3, while the middle third is 106.7 to 213.3. It and its cover are added after the two
  // buttons, so they lie on top and the cover takes the taps in the overlap.
  const ui::Rect switchFrame(rechargeButton->frame().maxX() - 10.0 / 320 * W, (barHeight - switchHeight) / 2,
                             rechargeButton->frame().width() + 20.0 / 320 * W, switchHeight);
  autoSwitch_ = ui::TextSwitch::create(switchFrame);
  autoSwitch_->setBackgroundColor(ui::Color::clearColor());
  autoSwitch_->setTintColor(ui::Color::rgb255(0x99, 0x99, 0x99));
  autoSwitch_->setOnTintColor(ui::Color::rgb255(0x35, 0x91, 0x40));
  // The texts name what a tap would do, not the present state: the "on" position reads "关闭自动投标",
  // turn it off.
  autoSwitch_->setOnText("关闭自动投标");
  autoSwitch_->setOffText("开启自动投标");
  autoSwitch_->setOn(AppDefaultUtil::sharedInstance().isAuditmaticStatu());
  bar->addSubview(autoSwitch_);

  // Laid over the switch so that a tap never flips it: only the record and the server's answers do.
  switchCover_ = ui::Button::create(switchFrame);
  switchCover_->setBackgroundColor(ui::Color::clearColor());
  switchCover_->setAccessibilityIdentifier("autoTender");
  // The reader reads the switch and its state; its tap lands on this cover, as a finger's does.
  switchCover_->setAccessibilityElementsHidden(true);
  switchCover_->addTarget(self, &ProfileViewController::autoTender, ui::ControlEvents::touchUpInside);
  bar->addSubview(switchCover_);

  // Added last, so the buttons and the switch cannot cover it.
  auto line = ui::View::create(ui::Rect(0, barHeight - 0.75 / 568 * H, W, 0.75 / 568 * H));
  line->setBackgroundColor(MemberLook::thinLine());
  bar->addSubview(line);
}

// Copies the shared record into the page. It needs the views from initView(), and it runs again on
// the "updateUserInfo" notification and when the tab appears for a logged-in user.
void ProfileViewController::update() {
  auto record = UserInfoHolder::userInfo();
  // The tap handlers test this copy and not the record, so it is only as fresh as the last
  // update().
  isLogin_ = base::boolValue(Json(record->isLogin()));
  // The "0" is written into the shared record itself, so other readers of the record see it too.
  if (record->receive_corpus().empty()) record->setReceive_corpus("0");
  // A missing balance stays missing: writing "0" into the record would make it a balance the server
  // never sent.
  const std::string corpus = record->receive_corpus();
  const std::string interest = record->receive_interest();
  const std::string balance = record->availableBalance();
  // sendCloseAutoAuditRequest() sends this id as "robotId" and sends nothing while it is empty.
  auditmaticId_ = record->auditmaticId();
  if (isLogin_) {
    ui::ButtonWebCache::setBackgroundImageWithURLForState(
        userIcon_, record->userImg(), ui::ControlState::normal, ui::Image::named("loginUser"));
    // The switch follows the mark stored on the device, not a field of the record.
    autoSwitch_->setOn(AppDefaultUtil::sharedInstance().isAuditmaticStatu());
    receive_corpus_ = corpus;
    receive_interest_ = interest;
    Tel_->setText(record->userName());
    oneButton_->setTitleForState(kBalanceCaption + balance, ui::ControlState::normal);
    twoButton_->setTitleForState(kCorpusCaption + corpus, ui::ControlState::normal);
  } else {
    // receive_corpus_ and receive_interest_ keep their earlier values in this branch;
    // moneyAction() checks isLogin_ before it hands them on.
    Tel_->setText("请登录");
    oneButton_->setTitleForState(std::string(kBalanceCaption) + "0", ui::ControlState::normal);
    twoButton_->setTitleForState(std::string(kCorpusCaption) + "0", ui::ControlState::normal);
    ui::ButtonWebCache::setBackgroundImageWithURLForState(
        userIcon_, record->userImg(), ui::ControlState::normal, ui::Image::named("default_head"));
  }
}

void ProfileViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The red header reaches the top edge: the status bar is hidden while the tab is on top, and only
  // then, or every later screen would lose its 20 points.
  ui::Application::shared().setStatusBarHidden(true);
  // Without a login the tab puts the login screen in front of itself and neither refreshes nor
  // asks the server.
  if (ZHttpService::isNotLogin()) {
    showLoginView();
    return;
  }
  // Must come before requestData(), which asks the server only if the isLogin_ copied here is
  // true.
  update();
  requestData();
}

void ProfileViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  ui::Application::shared().setStatusBarHidden(false);
  if (requestClient1_) requestClient1_->cancel();
}

// Needs an id both in the device's store and in the record. If either is missing, the switch goes
// off and nothing is asked.
void ProfileViewController::requestData() {
  if (!hasStoredUserId() || UserInfoHolder::userInfo()->userId().empty()) {
    autoSwitch_->setOn(false);
    return;
  }
  if (isLogin_) ZHttpService::instance().getUserInfo();
}

// Only ever turns the switch off; for a logged-in user update() has already set it from the stored
// mark.
void ProfileViewController::updateAutoButtonStatus() {
  if (!isLogin_) autoSwitch_->setOn(false);
}

// Presents the screen inside a navigation controller of its own. A null screen is ignored, so
// callers can pass on a result without checking it.
void ProfileViewController::present(const std::shared_ptr<ui::ViewController>& screen) {
  if (!screen) return;
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(screen), true);
}

void ProfileViewController::showLoginView() {
  present(ScreenFactory::make(ScreenFactory::Screen::login));
}

void ProfileViewController::login() {
  if (isLogin_) {
    present(ScreenFactory::make(ScreenFactory::Screen::avatar));
  } else {
    showLoginView();
  }
}

void ProfileViewController::moneyAction(ui::Button& sender) {
  // Checked before the login, so a button with another tag does not bring up the login screen.
  if (sender.tag() != kCorpusTag && sender.tag() != kBalanceTag) return;
  if (!isLogin_) {
    showLoginView();
    return;
  }
  if (sender.tag() == kCorpusTag) {
    auto page = NowInvestMoneyVCtr::create();
    // Both figures must be set before present(), because the page reads them while its view loads.
    page->setReceive_interest(receive_interest_);
    page->setReceive_corpus(receive_corpus_);
    present(page);
  } else {
    present(ScreenFactory::make(ScreenFactory::Screen::fundFlow));
  }
}

// The timeout is tested first, so an expired login leads to the login screen even while isLogin_
// is still true. After that, a login with an escrow account opens recharge, a login without one
// gets the escrow question, and no login leads to the login screen, even if the account mark is
// set.
void ProfileViewController::recharge() {
  auto& store = AppDefaultUtil::sharedInstance();
  if (store.isUserLoginTimeout()) {
    showLoginView();
  } else if (store.isBankAccount() && isLogin_) {
    present(ScreenFactory::make(ScreenFactory::Screen::recharge));
  } else if (isLogin_) {
    showEscrowAlert();
  } else {
    showLoginView();
  }
}

// Runs the same chain of checks as recharge() with another target, so a change to the conditions
// belongs in both.
void ProfileViewController::outMoneyAction() {
  auto& store = AppDefaultUtil::sharedInstance();
  if (store.isUserLoginTimeout()) {
    showLoginView();
  } else if (store.isBankAccount() && isLogin_) {
    present(ScreenFactory::make(ScreenFactory::Screen::withdrawal));
  } else if (isLogin_) {
    showEscrowAlert();
  } else {
    showLoginView();
  }
}

// "取消" is button 0 and "去开通" button 1; the delegate method below acts on 1 only.
void ProfileViewController::showEscrowAlert() {
  auto alert =
      ui::AlertView::create(kEscrowTitle, "", sharedFromThisAs<ProfileViewController>(), "取消", {"去开通"});
  alert->show();
}

// It does not ask which alert was clicked, since the escrow question is the one AlertView created
// in this class. A second one with this delegate would have to be told apart here.
void ProfileViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  if (buttonIndex == 1) openBank();
}

void ProfileViewController::openWebPage(const std::string& path) {
  auto page = ui::ViewController::make<WebViewController>();
  // Address and path are joined as they stand, with no slash put between them.
  page->setUrl(base::BuildSettings::current().apiBaseAddress + path);
  page->setTitle(title());
  present(page);
}

void ProfileViewController::openBank() {
  openWebPage(kEscrowPath);
}

// After the login and escrow checks, the stored mark and the shown switch decide together. Both on
// sends the request to close, and both off opens the rules. If they differ, nothing is sent and
// the message reports the stored mark: shown on but marked off says it is already closed, shown
// off but marked on says it is already open.
void ProfileViewController::autoTender() {
  if (!isLogin_) {
    showLoginView();
    return;
  }
  if (!AppDefaultUtil::sharedInstance().isBankAccount()) {
    showEscrowAlert();
    return;
  }
  const bool marked = AppDefaultUtil::sharedInstance().isAuditmaticStatu();
  const bool shownOn = autoSwitch_->isOn();
  if (marked && shownOn) {
    sendCloseAutoAuditRequest();
  } else if (shownOn) {
    ui::MessageHUD::showSuccessWithStatus("您已经关闭自动投标");
  } else if (!marked) {
    showRuleView();
  } else {
    ui::MessageHUD::showSuccessWithStatus("您已经开启自动投标");
  }
}

// The dimmed backdrop is created once and kept for the next time, while the dialog is new at each
// call.
void ProfileViewController::showRuleView() {
  const ui::Rect screen = ui::Screen::main().bounds();
  if (!backView_) {
    backView_ = ui::View::create(screen);
    backView_->setBackgroundColor(ui::Color::blackColor());
    backView_->setAlpha(0.5);
  }
  auto dialog = ZAlertView::create(ui::Rect(0, 0, screen.width(), view()->bounds().height()));
  dialog->setDelegate(sharedFromThisAs<ProfileViewController>());
  dialog->setupView();
  // The backdrop goes in first so that the dialog lies above it and is not dimmed.
  view()->addSubview(backView_);
  view()->addSubview(dialog);
}

double ProfileViewController::recordBalance() const {
  return base::doubleValue(Json(UserInfoHolder::userInfo()->availableBalance()));
}

// The limit itself is enough: only a balance below kMinimumBalance is turned away. The balance is
// the one in the record, without a new request, and the caller supplies the message because the
// shortcut words it differently.
void ProfileViewController::openBidPageIfBalanceAllows(const char* lowBalanceMessage) {
  if (recordBalance() < kMinimumBalance) {
    ui::MessageHUD::showErrorWithStatus(lowBalanceMessage);
    return;
  }
  showWebView();
}

// The backdrop goes whatever the answer, while the bidding page opens only after consent and the
// balance check.
void ProfileViewController::isUserAgree(bool agreed) {
  if (backView_) backView_->removeFromSuperview();
  if (!agreed) return;
  openBidPageIfBalanceAllows(kLowBalance);
}

void ProfileViewController::showWebView() {
  openWebPage(kRobotPath);
}

void ProfileViewController::sendCloseAutoAuditRequest() {
  // Without an id there is nothing to close, and while one request is under way further taps are
  // dropped, so a double tap sends one request.
  if (auditmaticId_.empty() || closeInFlight_) return;
  if (!requestClient1_) {
    requestClient1_ = NetWorkClient::create();
    requestClient1_->setDelegate(sharedFromThisAs<ProfileViewController>());
  }
  // Set before the call, so that a failure reported from within it would clear the flag and not be
  // overwritten afterwards.
  closeInFlight_ = true;
  requestClient1_->requestGetWithParameters(
      MemberLook::kServicesPath,
      {{"OPT", kCloseOpt}, {"userId", UserInfoHolder::userInfo()->userId()}, {"robotId", auditmaticId_}});
}

void ProfileViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>& client, const std::shared_ptr<net::Task>&, const Json& object) {
  if (client != requestClient1_) return;
  // Cleared before the answer is judged, so the user can try again after a refusal.
  closeInFlight_ = false;
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  ui::MessageHUD::showSuccessWithStatus("关闭自动投标成功");
  // Mark and switch change together and only on the server's success, because autoTender()
  // compares the two.
  AppDefaultUtil::sharedInstance().setAuditmaticStatu(false);
  autoSwitch_->setOn(false);
}

void ProfileViewController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                        const std::shared_ptr<net::Task>&,
                                                                        const net::HttpError&) {
  // Nothing is shown here; the flag is cleared so that a later tap can send the request again.
  closeInFlight_ = false;
}

void ProfileViewController::networkError() {
  closeInFlight_ = false;
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

// The caller has already built the screen, so without a login it is simply dropped. This check
// asks ZHttpService and looks neither at isLogin_ nor at the timeout.
void ProfileViewController::openBehindLoginState(const std::shared_ptr<ui::ViewController>& screen) {
  if (ZHttpService::isNotLogin()) {
    showLoginView();
  } else {
    present(screen);
  }
}

// Unlike openBehindLoginState(), this goes by the page's own isLogin_ and also turns away a login
// that has timed out.
void ProfileViewController::openBehindRecordAndDeadline(const std::shared_ptr<ui::ViewController>& screen) {
  if (isLogin_ && !AppDefaultUtil::sharedInstance().isUserLoginTimeout()) {
    present(screen);
  } else {
    showLoginView();
  }
}

void ProfileViewController::loginAction() {
  openBehindRecordAndDeadline(ScreenFactory::make(ScreenFactory::Screen::avatar));
}

void ProfileViewController::msgAction() {
  openBehindRecordAndDeadline(ScreenFactory::make(ScreenFactory::Screen::messageBox));
}

void ProfileViewController::allRecordAction() {
  openBehindLoginState(ScreenFactory::make(ScreenFactory::Screen::repaymentRecords));
}

// The callers below pass index and "OPT" in fixed pairs. The codes do not run in step with the
// index, as 3 goes with "44" and 5 with "53", so neither can be worked out from the other.
void ProfileViewController::openRecordsOfKind(int index, const char* opt) {
  openBehindLoginState(
      ScreenFactory::make(ScreenFactory::Screen::recordsByKind, Json{{"OPT", opt}, {"index", index}}));
}

void ProfileViewController::waltPlaceMoneyAction() {
  openRecordsOfKind(1, "41");
}

void ProfileViewController::waltRepayMoneyAction() {
  openRecordsOfKind(2, "42");
}

void ProfileViewController::alreadyRepayMoneyAction() {
  openRecordsOfKind(3, "44");
}

void ProfileViewController::transferClaimsAction() {
  openRecordsOfKind(4, "45");
}

void ProfileViewController::getClaimsAction() {
  openRecordsOfKind(5, "53");
}

void ProfileViewController::VipCardAction() {
  openBehindLoginState(ScreenFactory::make(ScreenFactory::Screen::taskList));
}

void ProfileViewController::cheapCardAction() {
  openBehindLoginState(ScreenFactory::make(ScreenFactory::Screen::welfare));
}

void ProfileViewController::collectPointAction() {
  openBehindLoginState(ScreenFactory::make(ScreenFactory::Screen::coin));
}

void ProfileViewController::shareAwardAction() {
  openBehindLoginState(ScreenFactory::make(ScreenFactory::Screen::referral));
}

// A shortcut that goes to the bidding page without the rules dialog. It does nothing if automatic
// bidding is already marked on, and it never turns it off.
void ProfileViewController::autoOpenOrNo() {
  auto& store = AppDefaultUtil::sharedInstance();
  if (store.isBankAccount() && isLogin_) {
    if (store.isAuditmaticStatu()) return;
    openBidPageIfBalanceAllows(kLowBalanceShortcut);
  } else if (!isLogin_) {
    showLoginView();
  } else {
    showEscrowAlert();
  }
}

// Asks for the same consent as showRuleView(), but in an alert with its own handlers. Consent goes
// straight to the balance check and not through isUserAgree(), as there is no backdrop to remove.
void ProfileViewController::creatAlView() {
  auto alert = ui::AlertController::alertControllerWithTitleMessagePreferredStyle(
      base::localizedString(ZAlertView::kTitle), base::localizedString(kAlertRules));
  alert->addAction(
      ui::AlertAction::actionWithTitleStyleHandler("取消", ui::AlertActionStyle::cancel, nullptr));
  std::weak_ptr<ProfileViewController> weak = sharedFromThisAs<ProfileViewController>();
  alert->addAction(ui::AlertAction::actionWithTitleStyleHandler(
      "同意", ui::AlertActionStyle::destructive, [weak](const ui::AlertAction&) {
        if (auto self = weak.lock()) self->openBidPageIfBalanceAllows(kLowBalance);
      }));
  alert->presentAnimated(true);
}

int ProfileViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return static_cast<int>(titleArray_.size());
}

int ProfileViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&,
                                                          int section) {
  // A section outside the array has no rows, so the cell method is not asked for one.
  if (section < 0 || section >= static_cast<int>(titleArray_.size())) return 0;
  return static_cast<int>(titleArray_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> ProfileViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The unchecked cast relies on initView() having registered MyTableViewCell under this
  // identifier.
  auto cell = std::static_pointer_cast<MyTableViewCell>(
      tableView->dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, indexPath));
  const auto section = static_cast<std::size_t>(indexPath.section);
  const auto row = static_cast<std::size_t>(indexPath.row);
  const double H = screenHeight();
  cell->imageView()->setImage(ui::Image::named(imageArray_[section][row]));
  cell->textLabel()->setText(titleArray_[section][row]);
  cell->textLabel()->setFont(ui::Font::systemFontOfSize(15.0 / 568 * H));
  cell->textLabel()->setTextColor(ui::Color::rgb255(0x22, 0x22, 0x22));
  cell->setAccessoryView(ui::ImageView::create(ui::Image::named("more")));
  // A reused cell may have given its line away as the last row of a group.
  if (row + 1 == titleArray_[section].size()) {
    // The first group has three titles, so row 2 (2 + 1 == 3) loses its line while rows 0 and 1
    // keep theirs.
    cell->lineView()->removeFromSuperview();
  } else if (!cell->lineView()->superview()) {
    // A new cell comes through here as well, since its constructor creates the line without
    // attaching it.
    cell->addSubview(cell->lineView());
  }
  return cell;
}

double ProfileViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                               const ui::IndexPath&) {
  return 45.0 / 568 * screenHeight();
}

double ProfileViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 15.0 / 568 * screenHeight();
}

double ProfileViewController::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&, int) {
  // In UIKit a grouped table takes a footer height of 0 as a request for the default gap, so a
  // value just above 0 is the usual way to get practically none.
  return 0.01;
}

void ProfileViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                             const ui::IndexPath& indexPath) {
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // A timed-out login blocks both groups, but a missing login blocks only the first. Settings and
  // help can therefore be opened by a user who is not logged in.
  if (AppDefaultUtil::sharedInstance().isUserLoginTimeout() ||
      (indexPath.section == 0 && ZHttpService::isNotLogin())) {
    showLoginView();
    return;
  }
  using Screen = ScreenFactory::Screen;
  std::shared_ptr<ui::ViewController> screen;
  if (indexPath.section == 0) {
    // Indexed by row, so the order must match the first group of titleArray_, and the limit of 3
    // below must match the length.
    static constexpr Screen kFirst[] = {Screen::repaymentRecords, Screen::coin, Screen::newsList};
    if (indexPath.row >= 0 && indexPath.row < 3) screen = ScreenFactory::make(kFirst[indexPath.row]);
  } else if (indexPath.section == 1) {
    if (indexPath.row == 0) screen = OptionsController::create();
    if (indexPath.row == 1) screen = ScreenFactory::make(Screen::helpCentre);
  }
  // A position that matched nothing leaves the pointer null, and present() then does nothing.
  present(screen);
}
