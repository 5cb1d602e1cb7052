#pragma once

#include <memory>

#include "invest/MyFinancialRecordVCtr.h"

// The fund flow "资金流水": the user's fund records in five tabs, all, income, expense, frozen and
// unfrozen, under the same bar of titles and paging area as the investment records. A tab asks the
// server only when its page is first shown.
class MyMoneyGoVCtr : public MyFinancialRecordVCtr {
 public:
  static std::shared_ptr<MyMoneyGoVCtr> create() { return make<MyMoneyGoVCtr>(); }

  void setupChildVcs() override;
  void initNavigationBar() override;
};
