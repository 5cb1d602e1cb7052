/*
 * Builds a claim from the detail answer in one pass, taking the texts through base::textOf and the
 * two whole numbers, borrowId and status, through base::intValue.
 */
#include "transfer/TheTransferDetailModel.h"

#include "platform/base/value.h"

TheTransferDetailModel TheTransferDetailModel::fromAnswer(const Json& answer) {
  TheTransferDetailModel model;
  model.currentTime = base::textOf(answer, "currentTime");
  model.borrowId = base::intValue(answer, "borrowId");
  model.endTimeStr = base::textOf(answer, "endTimeStr");
  model.principal = base::textOf(answer, "principal");
  model.transferPriceStr = base::textOf(answer, "transferPriceStr");
  model.apr = base::textOf(answer, "apr");
  model.repaymentTimeStr = base::textOf(answer, "repaymentTimeStr");
  model.interest = base::textOf(answer, "interest");
  // isClosed() judges this number alone: 3 and -1 both close the claim, 1 does not.
  model.status = base::intValue(answer, "status");
  model.repaymentName = base::textOf(answer, "repaymentName");
  return model;
}
