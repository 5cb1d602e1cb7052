/*
 * Fits the shared card grid to welfare items through constructor settings and two overrides, one
 * filling a card and one opening the page of a chosen item.
 */
#include "content/WelfareVCtr.h"

#include "content/ErWeiMaVCtr.h"
#include "platform/ui/controllers/NavigationController.h"

std::shared_ptr<WelfareVCtr> WelfareVCtr::create() {
  return ui::ViewController::make<WelfareVCtr>();
}

WelfareVCtr::WelfareVCtr()
    : CardGridViewController(
          {.title = kTitle, .type = "2", .emptyText = "亲!您尚未完成任务", .spacing = 10}) {}

void WelfareVCtr::limitMoney() {
  presentRules(kRulesPage);
}

void WelfareVCtr::fillCell(MyTaskCell& cell, const MyTeskModel& model) {
  cell.buildMyTaskCellModel(model);
}

void WelfareVCtr::didSelectModel(const MyTeskModel& model) {
  // Only the exact text "0" marks an item without a code; an item lacking an Id also opens
  // nothing.
  if (model.rewardQrCode == "0" || model.Id.empty()) return;
  auto page = ErWeiMaVCtr::create();
  page->setTubId(model.Id);
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(page), true);
}
