/*
 * Shows one message at a time, chosen by index_ and a direction in status_, and lets the bar's
 * buttons step to a neighbour or delete after an alert. The first load, the steps and the load
 * after a delete go through sendLoad. Its successful answer replaces index_, up_, down_ and id_
 * together, so these describe the message on screen. A delete names the message by id_, then reads
 * the flags of that last load to pick the neighbour to ask for next.
 */
#include "content/SMDetailViewController.h"

#include <nlohmann/json.hpp>

#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

// The spelling is the whole link between the poster and its observers: a changed letter still
// compiles, but reaches nobody who observes the old name.
constexpr const char* kReloadNotification = "SystemMegSuccess";

}  // namespace

std::shared_ptr<SMDetailViewController> SMDetailViewController::create() {
  return ui::ViewController::make<SMDetailViewController>();
}

void SMDetailViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The first load asks for the message at index_ itself, so setIndex has to be called before the
  // view loads. The message box passes positions that start at 1.
  status_ = kAt;
  // The bar's callback holds the screen weakly, so that the screen is not kept alive by its own
  // bar.
  std::weak_ptr<SMDetailViewController> weak = sharedFromThisAs<SMDetailViewController>();
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto s = weak.lock()) s->backClick();
  });
  view()->setBackgroundColor(ui::Color::whiteColor());
  // The views come before the request, because the answer is written straight into the labels.
  initView();
  requset();
}

void SMDetailViewController::initView() {
  auto self = sharedFromThisAs<SMDetailViewController>();
  const auto bounds = view()->bounds();
  titleLabel_ = ui::Label::create(ui::Rect(15, 75, 150, 30));
  titleLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
  titleLabel_->setTextColor(ui::Color::blackColor());
  view()->addSubview(titleLabel_);
  timeLabel_ = ui::Label::create(ui::Rect(170, 75, 150, 30));
  timeLabel_->setFont(ui::Font::systemFontOfSize(14));
  timeLabel_->setTextColor(ui::Color::darkGrayColor());
  view()->addSubview(timeLabel_);
  auto rule = ui::Label::create(ui::Rect(0, 115, bounds.width() + 20, 2));
  rule->setText(std::string(394, '-'));
  rule->setTextColor(ui::Color::darkGrayColor());
  view()->addSubview(rule);
  // No frame yet: loadAnswered sets it once there is text to measure. Zero lines lets the text
  // wrap onto as many as it needs.
  contentLabel_ = ui::Label::create();
  contentLabel_->setFont(ui::Font::systemFontOfSize(14));
  contentLabel_->setNumberOfLines(0);
  view()->addSubview(contentLabel_);

  auto bar = ui::View::create(ui::Rect(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
  bar->setBackgroundColor(ContentLook::brandRed());
  bar->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleWidth);
  view()->addSubview(bar);
  // The buttons share one action and btnClick tells them apart by tag, so another button needs a
  // tag of its own and a case there.
  const auto button = [&](double x, const char* image, int tag) {
    auto b = ui::Button::create(ui::Rect(x, 2, 36, 36));
    b->setImageForState(ui::Image::named(image), ui::ControlState::normal);
    b->layer().setCornerRadius(3);
    b->setTag(tag);
    b->setAccessibilityIdentifier(image);
    b->addTarget(self, &SMDetailViewController::btnClick, ui::ControlEvents::touchUpInside);
    bar->addSubview(b);
    return b;
  };
  upBtn_ = button(10, "login_arrow_up", kUpTag);
  upBtn_->setAccessibilityLabel(PictureButtonLabels::kPrevious);
  downBtn_ = button(45, "login_arrow_down", kDownTag);
  downBtn_->setAccessibilityLabel(PictureButtonLabels::kNext);
  // At a width of 320 the button spans 275 to 311. The flexible left margin keeps that distance
  // from the right edge when the bar grows wider.
  deleteBtn_ = button(bounds.width() - 45, "loan_nopass", kDeleteTag);
  deleteBtn_->setAccessibilityLabel(PictureButtonLabels::kDelete);
  deleteBtn_->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
}

void SMDetailViewController::backClick() {
  // Popping can release the navigation stack's hold on this screen; the extra pointer keeps the
  // object valid until the method returns.
  auto protector = shared_from_this();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// up_ and down_ start out false, so until a first load has succeeded both arrows end in their
// notice and send nothing.
void SMDetailViewController::btnClick(ui::Button& sender) {
  switch (sender.tag()) {
    case kUpTag:
      if (!up_) {
        ui::MessageHUD::showSuccessWithStatus(kFirst);
        return;
      }
      // Just the direction changes here. index_ stays at the message on screen until an answer
      // moves it, so a step that fails can be tried again from the same place.
      status_ = kPrevious;
      requset();
      return;
    case kDownTag:
      if (!down_) {
        ui::MessageHUD::showSuccessWithStatus(kLast);
        return;
      }
      status_ = kNext;
      requset();
      return;
    case kDeleteTag:
      // The alert is kept in a member so that the delegate call can be matched to it. Both titles
      // go into the list of buttons, and the answer is told by title, not by position.
      deleteAlert_ =
          ui::AlertView::create(kDeleteTitle, kDeleteMessage, sharedFromThisAs<SMDetailViewController>(),
                                std::nullopt, {kConfirm, kCancel});
      deleteAlert_->show();
      return;
    default:
      return;
  }
}

void SMDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  if (&alertView != deleteAlert_.get()) return;
  // Emptying the member makes a second report of the same alert fail the check above, while the
  // local pointer keeps the alert alive for the title read below.
  auto keep = std::exchange(deleteAlert_, nullptr);
  if (alertView.buttonTitleAtIndex(buttonIndex) == kConfirm) sendDelete();
}

// Repeats the direction left in status_: after a step to the next message, another call steps on
// again from the new index_ instead of loading the same message.
void SMDetailViewController::requset() {
  sendLoad(false);
}

// An ordinary load that fails leaves the old message on screen, and a refusal shows the server's
// text. After a delete that message no longer exists, so refusal, failure and missing network lead
// to backClick instead.
void SMDetailViewController::sendLoad(bool afterDelete) {
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kNotLoggedIn);
    return;
  }
  std::weak_ptr<SMDetailViewController> weak = sharedFromThisAs<SMDetailViewController>();
  // The message shown was deleted: when its neighbour cannot be had, the box tells what is left.
  const auto lost = [weak, afterDelete] {
    if (auto s = weak.lock(); s && afterDelete) s->backClick();
  };
  // Only the latest load counts: a newer one drops the one before.
  loadCall_ = ServiceCall::send({{"OPT", kLoadOpt},
                                 {"user_id", UserInfoHolder::userInfo()->userId()},
                                 {"index", std::to_string(index_)},
                                 {"status", std::to_string(status_)}},
                                {.answered =
                                     [weak, lost, afterDelete](const Json& answer) {
                                       auto s = weak.lock();
                                       if (!s) return;
                                       if (ServerReply::isSuccess(answer)) {
                                         s->loadAnswered(answer);
                                       } else if (afterDelete) {
                                         lost();
                                       } else {
                                         ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
                                       }
                                     },
                                 .failed = lost,
                                 .unreachable = lost});
}

void SMDetailViewController::sendDelete() {
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kNotLoggedIn);
    return;
  }
  // Nothing shown yet, or a delete already on its way: there is nothing (more) to delete.
  if (id_.empty() || (deleteCall_ && !deleteCall_->isFinished())) return;
  std::weak_ptr<SMDetailViewController> weak = sharedFromThisAs<SMDetailViewController>();
  // Shared by the three outcomes: it enables the button again and returns the screen, or null when
  // the screen is gone, so a handler needs one check before going on.
  const auto done = [weak] {
    auto s = weak.lock();
    if (s) s->deleteBtn_->setEnabled(true);
    return s;
  };
  // Disabled before the send, because a missing network is reported from inside it. Disabling
  // afterwards would undo what done had just enabled and leave the button dead.
  deleteBtn_->setEnabled(false);
  // In this request "id" is the user and "ids" the message, while the load above names the user
  // "user_id".
  deleteCall_ =
      ServiceCall::send({{"OPT", kDeleteOpt}, {"id", UserInfoHolder::userInfo()->userId()}, {"ids", id_}},
                        {.answered =
                             [done](const Json& answer) {
                               if (auto s = done()) s->deleteAnswered(answer);
                             },
                         .failed = [done] { done(); },
                         .unreachable = [done] { done(); }});
}

// The message's own fields lie in "page", but its position and the neighbour flags lie at the top
// level of the answer.
void SMDetailViewController::loadAnswered(const Json& answer) {
  const Json& page = base::objectOf(answer, "page");
  titleLabel_->setText(base::textOf(page, "title"));
  // The time is an object that holds a "time" of its own. Dividing by 1000 turns 1500000000000
  // into 1500000000 for the formatter, and a missing value leaves the label empty.
  const Json& time = base::objectOf(page, "time");
  timeLabel_->setText(time.contains("time")
                          ? base::formatDate(base::doubleValue(time, "time") / 1000.0, "yyyy-MM-dd HH:mm:ss")
                          : std::string());
  // The answer gives the position of the message it carries, and the next step counts from there.
  index_ = base::intValue(answer, "index");
  up_ = base::boolValue(answer, "up");
  down_ = base::boolValue(answer, "down");
  id_ = base::textOf(page, "id");
  contentLabel_->setText("    " + base::textOf(page, "content"));
  contentLabel_->setFont(ui::Font::fontWithNameSize("Arial", 14));
  const double width = view()->bounds().width() - 20;
  // Text and font must both be set before measuring. At a view width of 320 the text wraps at 300,
  // and a measured height of 120 gives a frame 125 high.
  const auto size = contentLabel_->sizeThatFits(ui::Size{width, 9999});
  contentLabel_->setFrame(ui::Rect(10, 125, width, std::min(size.height, 9999.0) + 5));
  postLoaded();
}

// A refused delete returns before id_ is cleared, so the message stays on screen and can be
// deleted again.
void SMDetailViewController::deleteAnswered(const Json& answer) {
  if (!ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(answer, "msg"));
  // With no id, sendDelete does nothing until a load brings the next message, so the deleted one
  // cannot be sent twice.
  id_.clear();
  postLoaded();
  // The server's list has closed up over the deleted message, so its position now holds the one after
  // it. The flags of the last load still tell which neighbours are there; with none, the box is left
  // to show the empty list its reload brings.
  if (up_) {
    // index_ still holds the deleted position. From index 3 the previous message is number 2. When
    // up_ is false and down_ true, index 1 with kAt finds the message that was second.
    status_ = kPrevious;
  } else if (down_) {
    status_ = kAt;
  } else {
    backClick();
    return;
  }
  sendLoad(true);
}

void SMDetailViewController::postLoaded() {
  // An observer may let go of this screen while the notification is being handled.
  auto protector = shared_from_this();
  base::NotificationCenter::defaultCenter().post(kReloadNotification, this);
}
