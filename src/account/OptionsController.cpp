#include "account/OptionsController.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

#include "account/AccountSession.h"
#include "account/ClientRelay.h"
#include "account/MemberLook.h"
#include "core/api/ServerReply.h"
#include "core/session/AccountTraces.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/value.h"
#include "platform/net/CachesClearing.h"
#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/URLRequest.h"
#include "shell/ShellRouting.h"

std::shared_ptr<OptionsController> OptionsController::create() {
  return ui::ViewController::make<OptionsController>();
}

void OptionsController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
  initSwitches();
}

void OptionsController::initNavigationBar() {
  std::weak_ptr<OptionsController> weak = sharedFromThisAs<OptionsController>();
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(MemberLook::sandColor());
}

void OptionsController::initContentView() {
  auto self = sharedFromThisAs<OptionsController>();
  const double width = view()->bounds().width();
  auto row = ui::View::create(ui::Rect(0, 10, width + 2, 45));
  row->setBackgroundColor(ui::Color::whiteColor());
  row->layer().setBorderWidth(1);
  row->layer().setBorderColor(MemberLook::boxBorder());
  view()->addSubview(row);

  auto clear = ui::Button::create(ui::Rect(15, 1, width - 15, 43));
  clear->setTitleForState("清除缓存", ui::ControlState::normal);
  clear->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
  clear->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  clear->titleLabel()->setFont(ui::Font::systemFontOfSize(17));
  clear->addTarget(self, &OptionsController::buttonSender, ui::ControlEvents::touchUpInside);
  row->addSubview(clear);

  auto logout = ui::Button::create(ui::Rect(-1, row->frame().maxY() + 10, width + 2, 45));
  logout->setBackgroundColor(ui::Color::whiteColor());
  logout->layer().setBorderWidth(1);
  logout->layer().setBorderColor(MemberLook::boxBorder());
  logout->setTitleForState("退出登录", ui::ControlState::normal);
  logout->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
  logout->addTarget(self, &OptionsController::cancelLogin, ui::ControlEvents::touchUpInside);
  view()->addSubview(logout);
}

void OptionsController::initSwitches() {
  auto self = sharedFromThisAs<OptionsController>();
  int tag = kAllTag;
  for (auto* slot : {&switch1_, &switch2_, &switch3_, &switch4_}) {
    *slot = ui::Switch::create();
    (*slot)->setTag(tag++);
    (*slot)->addTarget(self, &OptionsController::handleSwitchAction, ui::ControlEvents::valueChanged);
  }
}

const std::shared_ptr<ui::Switch>& OptionsController::switchWithTag(int tag) const {
  switch (tag) {
    case kInvestTag:
      return switch2_;
    case kBillTag:
      return switch3_;
    case kActivityTag:
      return switch4_;
    default:
      return switch1_;
  }
}

void OptionsController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  for (const auto& c : {requestClient_, requestClient1_}) {
    if (c) c->cancel();
  }
  // The logout is not cancelled: it is sent whether or not anyone is left to hear its answer.
}

void OptionsController::butClick() {
  auto protector = shared_from_this();
  dismissViewController(true);
}

std::shared_ptr<NetWorkClient> OptionsController::client(std::shared_ptr<NetWorkClient>& slot) {
  if (!slot) {
    slot = NetWorkClient::create();
    slot->setDelegate(sharedFromThisAs<OptionsController>());
  }
  return slot;
}

// Cache clearing.

void OptionsController::buttonSender() {
  clearRubbishes();
}

std::filesystem::path OptionsController::handlePersonalBuffer() {
  const auto folders = store::CachesFolder::searchPathForCachesDirectories();
  return folders.empty() ? std::filesystem::path() : std::filesystem::path(folders.back());
}

std::int64_t OptionsController::fileSizeAtPath(const std::filesystem::path& path) {
  return store::CachesFolder::fileSizeAtPath(path);
}

float OptionsController::folderSizeAtPath(const std::filesystem::path& path) {
  // The running web engine makes its folders again, empty, as soon as they are cleared: counted, they would
  // show a cache just emptied as still holding something. What the engine keeps in them counts.
  const auto measure = store::CachesFolder::measureFolder(path, store::CachesFolder::kWebEngineFolderName);
  return static_cast<float>(static_cast<double>(measure.bytes) / 1000000.0);
}

void OptionsController::clearRubbishes() {
  askedCaches_ = handlePersonalBuffer();
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", static_cast<double>(folderSizeAtPath(askedCaches_)));
  // Less than what the question can show is nothing to ask about.
  if (std::string_view(size) == "0.00") {
    ui::MessageHUD::showInfoWithStatus(kNoCache);
    return;
  }
  const std::string question = std::string("有") + size + "MB的缓存,确定要删除吗?";
  alertView1_ =
      ui::AlertView::create("提示", question, sharedFromThisAs<OptionsController>(), "取消", {"确定"});
  alertView1_->show();
}

void OptionsController::clearCache(const std::filesystem::path& path,
                                   std::function<void(const net::CachesLeft&)> done) {
  // Only the caches folder is ever emptied: the stores and the album live elsewhere. A path that is no
  // longer it (the data folder changed while the question stood) is left whole, and said to be, so the
  // progress overlay that waits on `done` still ends.
  if (path.empty() || path != store::CachesFolder::path()) {
    net::CachesLeft left;
    if (!path.empty()) {
      const auto measure =
          store::CachesFolder::measureFolder(path, store::CachesFolder::kWebEngineFolderName);
      left.bytes = measure.bytes;
      left.entries = measure.entries;
    }
    if (done) done(left);
    return;
  }
  // The pages' cache too: the web engine keeps its own under the caches folder.
  ui::URLCache::shared().removeAllCachedResponses();
  net::clearCachesFolderAndImageDisk(std::move(done));
}

std::string OptionsController::leftAfterClearing(const net::CachesLeft& left) {
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", static_cast<double>(left.bytes) / 1000000.0);
  return std::string("缓存未能全部清除,还剩") + std::to_string(left.entries) + "项," + size + "MB";
}

void OptionsController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  if (alertView1_ && &alertView == alertView1_.get()) {
    if (buttonIndex != 1) return;
    // A large cache goes in steps over several turns of the loop, under the progress overlay.
    auto hud = ui::ProgressHUD::showHUDAddedToAnimated(view(), true);
    hud->setRemoveFromSuperViewOnHide(true);
    clearCache(askedCaches_, [hud](const net::CachesLeft& left) {
      hud->hide(true);
      if (left.isEmpty()) {
        ui::MessageHUD::showSuccessWithStatus(kCacheCleared);
      } else {
        ui::MessageHUD::showErrorWithStatus(leftAfterClearing(left));
      }
    });
  } else if (alert_ && &alertView == alert_.get() && buttonIndex == 1) {
    const std::string& host = base::BuildSettings::current().downloadHost;
    if (host.empty()) return;
    const std::string address = "https://" + host + kDownloadPath;
    if (auto url = ui::URL::URLWithString(address)) ui::Application::shared().openURL(*url);
  }
}

// Logout.

namespace {

// The logout's answer comes after the session has ended on the device and the page has gone, so no page
// waits for it: this relay, which holds nothing, says how it went. The client keeps itself while its
// request runs. What the account left on the device went at the tap, whatever comes back.
std::shared_ptr<ClientRelay> logoutRelay() {
  static const std::shared_ptr<ClientRelay> relay = [] {
    auto made = std::make_shared<ClientRelay>();
    made->onAnswer = [](const Json& object) {
      if (!ServerReply::isSuccess(object)) return;
      ui::MessageHUD::showSuccessWithStatus("退出" + base::textOf(object, "msg"));
    };
    made->onFailure = [](const net::HttpError&) {
      ui::MessageHUD::showErrorWithStatus(OptionsController::kLogoutNotHeard);
    };
    made->onNetworkError = [] { ui::MessageHUD::showErrorWithStatus(OptionsController::kLogoutNotHeard); };
    return made;
  }();
  return relay;
}

}  // namespace

void OptionsController::cancelLogin() {
  const std::string userId = UserInfoHolder::userInfo()->userId();
  if (!userId.empty()) {
    requestClient2_ = NetWorkClient::create();
    requestClient2_->setDelegate(logoutRelay());
    requestClient2_->requestGetWithParameters(MemberLook::kServicesPath,
                                              {{"OPT", kLogoutOpt}, {"userId", userId}});
  } else {
    ui::MessageHUD::showErrorWithStatus("已经退出了亲");
  }
  // The session ends on the device now, and the account's traces go with it: a person who tapped the
  // logout must not find the account on the device, whatever the server answers or whether it answers.
  auto protector = shared_from_this();
  AccountTraces::removeAll(AccountTraces::Reason::logout);
  AccountSession::endOnDevice();
  // The new frame takes this page out of the window with the rest of the old frame. Closing the page
  // first would bring back the old "我" tab, which asks at once for a login screen over a frame that is
  // about to go.
  ShellRouting::showTabFrame(ShellRouting::kHomeTab);
  // Without a frame to replace (none installed), the page still closes itself.
  dismissViewController(true);
}

void OptionsController::notLogin() {
  auto protector = shared_from_this();
  AccountSession::endOnDevice();
  dismissViewController(true);
}

// Push preferences.

void OptionsController::initDate() {
  investNum_ = billNum_ = activityNum_ = 0;
  selectStr1_ = selectStr2_ = selectStr3_ = "1";
  typeNum_ = 0;
  requestData();
}

void OptionsController::requestData() {
  typeNum_ = 0;
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus("请登录!");
    return;
  }
  client(requestClient_)
      ->requestGetWithParameters(MemberLook::kServicesPath,
                                 {{"OPT", kReadPushOpt}, {"userId", UserInfoHolder::userInfo()->userId()}});
}

void OptionsController::handleSwitchAction(ui::Switch& sender) {
  typeNum_ = 1;
  const std::string state = sender.isOn() ? "1" : "0";
  switch (sender.tag()) {
    case kAllTag:
      selectStr1_ = selectStr2_ = selectStr3_ = state;
      for (const auto& s : {switch2_, switch3_, switch4_}) s->setOnAnimated(sender.isOn(), true);
      break;
    case kInvestTag:
    case kBillTag:
    case kActivityTag:
      (sender.tag() == kInvestTag ? selectStr1_
       : sender.tag() == kBillTag ? selectStr2_
                                  : selectStr3_) = state;
      if (!sender.isOn()) switch1_->setOnAnimated(false, true);
      break;
    default:
      return;
  }
  if (selectStr1_ == "1" && selectStr2_ == "1" && selectStr3_ == "1") switch1_->setOnAnimated(true, true);
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus("请登录!");
    return;
  }
  client(requestClient_)
      ->requestGetWithParameters(MemberLook::kServicesPath, {{"OPT", kSavePushOpt},
                                                             {"userId", UserInfoHolder::userInfo()->userId()},
                                                             {"investPush", selectStr1_},
                                                             {"billPush", selectStr2_},
                                                             {"activityPush", selectStr3_}});
}

void OptionsController::changeOnOff() {
  const std::pair<int, std::shared_ptr<ui::Switch>> rows[] = {
      {investNum_, switch2_}, {billNum_, switch3_}, {activityNum_, switch4_}};
  for (const auto& [number, control] : rows) {
    if (number == 0) control->setOn(false);
    if (number == 1) control->setOn(true);
  }
  switch1_->setOn(investNum_ == 1 && billNum_ == 1 && activityNum_ == 1);
}

void OptionsController::handlePushAnswer(const Json& object) {
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  if (typeNum_ != 0) {
    ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
    return;
  }
  investNum_ = base::intValue(object, "investPush");
  billNum_ = base::intValue(object, "billPush");
  activityNum_ = base::intValue(object, "activityPush");
  selectStr1_ = base::textOf(object, "investPush");
  selectStr2_ = base::textOf(object, "billPush");
  selectStr3_ = base::textOf(object, "activityPush");
  changeOnOff();
}

// Version check.

void OptionsController::updata() {
  client(requestClient1_)
      ->requestGetWithParameters(MemberLook::kServicesPath, {{"OPT", kVersionOpt}, {"deviceType", "2"}});
}

void OptionsController::handleVersionAnswer(const Json& object) {
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  auto self = sharedFromThisAs<OptionsController>();
  if (base::intValue(object, "code") < 2) {
    alert_ = ui::AlertView::create("更新", "此版本为最新版本", self, "确定");
  } else {
    alert_ = ui::AlertView::create("版本更新",
                                   "有最新的版本" + base::textOf(object, "version") + "，是否前往更新？",
                                   self, "关闭", {"更新"});
  }
  alert_->show();
}

void OptionsController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>& c, const std::shared_ptr<net::Task>&, const Json& object) {
  if (c == requestClient_) {
    handlePushAnswer(object);
  } else if (c == requestClient1_) {
    handleVersionAnswer(object);
  }
}

void OptionsController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                    const std::shared_ptr<net::Task>&,
                                                                    const net::HttpError&) {}

void OptionsController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
