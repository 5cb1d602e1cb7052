/*
 * Routes a tap on an investment being repaid either straight to its product or through an action
 * sheet, keeping the row's ids for the sheet's later callback.
 */
#include "invest/InvestmentRecordPages.h"

#include "shell/ScreenFactory.h"

void DoingMoneyVCtr::didSelectRow(const RecordRow& row) {
  id_ = row.rowIdValue();
  id1_ = row.investIdValue();
  const long status = row.model.status;
  if (status == 1 || status == -1 || (status == 0 && !row.offersTransfer())) {
    pushFinancialDetail(id_);
    return;
  }
  // Only status 0 with a transfer on offer reaches the sheet; statuses other than -1, 0 and 1 do
  // nothing.
  if (status != 0) return;
  auto sheet = ui::ActionSheet::create("", sharedFromThisAs<DoingMoneyVCtr>());
  sheet->setActionSheetStyle(ui::ActionSheetStyle::blackTranslucent);
  // The callback relies on this order: transfer is button 0, detail is button 1.
  sheet->addButtonWithTitle(kTransfer);
  sheet->addButtonWithTitle(kDetail);
  sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(kCancel));
  sheet->showInView(view());
}

void DoingMoneyVCtr::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
  if (buttonIndex == 0) {
    // A row without its investment id cannot be offered: no form opens for a made-up one.
    if (id1_ == 0) return;
    pushScreen(ScreenFactory::make(ScreenFactory::Screen::claimTransferForm, Json{{"id", id1_}}));
  } else if (buttonIndex == 1) {
    pushFinancialDetail(id_);
  }
}
