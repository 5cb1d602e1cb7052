// An answer body as the network layer decodes it, then every model the investing and transfer screens
// fill from such an answer, read back through their accessors as the rows do.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/api/ServerReply.h"
#include "invest/BorrowIDModel.h"
#include "invest/CrrditorModel.h"
#include "invest/FinancialCellModel.h"
#include "invest/FinancialModel.h"
#include "invest/companyInfoModel.h"
#include "invest/markDetailModel.h"
#include "platform/base/value.h"
#include "transfer/TheTransferModel.h"

namespace {

// Fills a fresh model for each entry, so nothing carries over from one entry to the next. The
// entry's own keys go in first, then applyItemMapping gets the entry together with the whole
// answer, and the fields are read only after both steps.
void fillCells(const Json& items, const Json& answer) {
  for (const auto& item : base::listOf(items)) {
    FinancialCellModel model;
    model.setValuesForKeysWithDictionary(item);
    model.applyItemMapping(item, answer, true);
    FinancialCellModel::progressFor(model.loan_schedule);
    base::textOf(model.title);
    base::intValue(model.progress);
  }
}

}  // namespace

// The values read are dropped because nothing here compares them: a run fails by a crash, an
// uncaught exception or a sanitizer's report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json answer = fuzz::answerOf(data, size);
  if (answer.is_discarded()) return 0;

  ServerReply::isSuccess(answer);
  ServerReply::messageOf(answer);

  fillCells(base::listOf(answer, "bids"), answer);
  fillCells(base::listOf(answer, "list"), answer);

  auto product = FinancialModel::initWithDic(answer);
  product->title();
  product->aprStr();
  product->currentTime();
  base::intValue(product->period());

  auto borrower = CrrditorModel::initWithDic(answer);
  borrower->realName();
  base::listOf(borrower->describeList());
  auto company = companyInfoModel::initWithDic(base::objectOf(answer, "companyInfo"));
  // A const Json may be indexed only by a key it holds, so the object and the key are both checked
  // first. The code is taken from the top level of the answer, while the company itself is filled
  // from "companyInfo"; without the key the setter gets null.
  company->setBusiCode(answer.is_object() && answer.contains("busiCode") ? answer["busiCode"] : Json());
  company->busiCode();
  base::doubleValue(company->registered_capital());

  auto detail = markDetailModel();
  detail.setValuesForKeysWithDictionary(answer);
  detail.describeStr();
  for (const auto& entry : base::listOf(answer, "describeList")) {
    markDetailModel part;
    part.setValuesForKeysWithDictionary(entry);
    part.setType(base::intValue(entry, "type"));
    part.content();
  }

  for (const auto& item : base::listOf(answer, "list")) {
    BorrowIDModel::initWithDic(item)->invest_amount();
    TheTransferModel::fromItem(item).isRepaid();
  }
  return 0;
}
