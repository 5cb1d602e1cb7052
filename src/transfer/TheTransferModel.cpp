#include "transfer/TheTransferModel.h"

#include "platform/base/value.h"

namespace {

Json valueOf(const Json& item, const char* key) {
  return item.is_object() && item.contains(key) ? item[key] : Json();
}

}  // namespace

TheTransferModel TheTransferModel::fromItem(const Json& item) {
  TheTransferModel model;
  model.title = valueOf(item, "title");
  model.transferPriceStr = valueOf(item, "transferPriceStr");
  model.debtAmountStr = valueOf(item, "debtAmountStr");
  model.repaymentTimeStr = valueOf(item, "repaymentTimeStr");
  model.aprStr = valueOf(item, "aprStr");
  // Read as 32-bit numbers, as the server's ids and states are; a null or a missing value is 0.
  model.ID = base::intValue(item, "id");
  model.endTimeStr = valueOf(item, "endTimeStr");
  model.currentTime = valueOf(item, "currentTime");
  model.status = base::intValue(item, "status");
  model.borrowId = valueOf(item, "borrowId");
  return model;
}

bool TheTransferModel::isRepaid() const {
  return base::textOf(repaymentTimeStr).empty();
}
