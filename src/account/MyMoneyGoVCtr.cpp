/*
 * Fills the inherited paged screen with five fund-record pages, each a child controller titled for
 * its tab.
 */
#include "account/MyMoneyGoVCtr.h"

#include <utility>

#include "account/MoneyGoListPage.h"

void MyMoneyGoVCtr::setupChildVcs() {
  const std::pair<std::shared_ptr<ui::ViewController>, const char*> pages[] = {
      {make<AllMoneyGoVCtr>(), "全部"},
      {make<RechargeGoVCtr>(), "收入"},
      {make<WithdrawGoVCtr>(), "支出"},
      {make<BillGoVCtr>(), "冻结"},
      {make<IncomeGoVCtr>(), "解冻"}};
  for (const auto& [page, title] : pages) {
    page->setTitle(title);
    addChildViewController(page);
    page->didMoveToParentViewController(this);
  }
}

void MyMoneyGoVCtr::initNavigationBar() {
  // The base sets up the bar first, so the title given afterwards is the one that stays.
  MyFinancialRecordVCtr::initNavigationBar();
  setTitle("资金流水");
}
