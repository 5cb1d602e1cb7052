/*
 * Adds to the shared card grid what is special to the user's tasks: the type to ask for, how a
 * card is filled and what a tap does. A tap on a completed task sends a claim, its answer is shown
 * as a message, and the grid is then loaded again.
 */
#include "content/MyTaskVCtr.h"

#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/NavigationItem.h"

std::shared_ptr<MyTaskVCtr> MyTaskVCtr::create() {
  return ui::ViewController::make<MyTaskVCtr>();
}

MyTaskVCtr::MyTaskVCtr()
    : CardGridViewController(
          {.title = kTitle, .type = "1", .emptyText = "亲!您尚未领取任务", .spacing = 15}) {}

void MyTaskVCtr::viewDidLoad() {
  CardGridViewController::viewDidLoad();
  std::weak_ptr<MyTaskVCtr> weak = sharedFromThisAs<MyTaskVCtr>();
  // The button is held by this page's navigation item, so its closure takes a weak pointer to
  // avoid a cycle.
  auto rules = ui::BarButtonItem::initWithTitleStyleTargetAction(
      kRulesButton, ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->limitMoney();
      });
  rules->setTintColor(ui::Color::whiteColor());
  navigationItem()->setRightBarButtonItem(rules);
}

void MyTaskVCtr::limitMoney() {
  presentRules(kRulesPage);
}

void MyTaskVCtr::fillCell(MyTaskCell& cell, const MyTeskModel& model) {
  cell.buildModel(model);
}

void MyTaskVCtr::didSelectModel(const MyTeskModel& model) {
  // Only a completed task has a reward to claim, and a claim on its way is not sent twice.
  if (model.status != "1" || model.Id.empty() || isClaiming()) return;
  std::weak_ptr<MyTaskVCtr> weak = sharedFromThisAs<MyTaskVCtr>();
  // The call is kept in claimCall_ because isClaiming reads it there: further taps are ignored
  // until it has finished, and the next claim then replaces it.
  claimCall_ = ServiceCall::send(
      {{"OPT", kClaimOpt}, {"userId", UserInfoHolder::userInfo()->userId()}, {"userTaskId", model.Id}},
      {.answered =
           [weak](const Json& answer) {
             if (auto s = weak.lock()) s->claimAnswered(answer);
           },
       .failed = {},
       .unreachable = [] { ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork); }});
}

// The reload after the message runs for a refused claim as well as a successful one, so the cards
// also catch up when the server knows a different state.
void MyTaskVCtr::claimAnswered(const Json& answer) {
  if (ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showSuccessWithStatus(base::textOf(answer, "msg"));
  } else {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
  }
  // The card's state is the server's to tell.
  requestData();
}
