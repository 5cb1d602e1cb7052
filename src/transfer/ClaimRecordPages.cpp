#include "transfer/ClaimRecordPages.h"

#include "shell/ScreenFactory.h"

void ClaimRecordPage::didSelectRow(const RecordRow& row) {
  const long id = row.rowIdValue();
  // A claim without its transfer id opens nothing rather than a made-up transfer.
  if (id == 0) return;
  pushScreen(ScreenFactory::make(ScreenFactory::Screen::transferDetail,
                                 Json{{"id", id}, {"borrowId", row.borrowId}}));
}
