#pragma once

#include <memory>

#include "invest/RecordListPage.h"
#include "platform/ui/controllers/ActionSheet.h"

// The investments awaiting their loan ("2002").
class WaitMoneyVCtr : public RecordListPage {
 public:
  WaitMoneyVCtr() : RecordListPage(RecordKinds::kWaitMoney) {}
  static std::shared_ptr<WaitMoneyVCtr> create() { return make<WaitMoneyVCtr>(); }
};

// The investments being repaid ("2003"). A claim still held whole that may be transferred first offers
// a sheet: offer it for transfer, or see its product.
class DoingMoneyVCtr : public RecordListPage, public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kTransfer = "债权转让";
  static constexpr const char* kDetail = "标详情";
  static constexpr const char* kCancel = "取消";

  DoingMoneyVCtr() : RecordListPage(RecordKinds::kDoingMoney) {}
  static std::shared_ptr<DoingMoneyVCtr> create() { return make<DoingMoneyVCtr>(); }

  void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  // The bid and the investment of the row tapped last.
  long ID() const { return id_; }
  long ID1() const { return id1_; }

 protected:
  void didSelectRow(const RecordRow& row) override;

 private:
  long id_ = 0;
  long id1_ = 0;
};

// The repaid investments ("2004").
class AlreadyMoneyVCtr : public RecordListPage {
 public:
  AlreadyMoneyVCtr() : RecordListPage(RecordKinds::kAlreadyMoney) {}
  static std::shared_ptr<AlreadyMoneyVCtr> create() { return make<AlreadyMoneyVCtr>(); }
};
