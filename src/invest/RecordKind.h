#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "invest/LookAllRecordModel.h"
#include "platform/base/Json.h"

class LookAllRecordCell;

// One kind of investment or claim record: the request code that lists it, and how an item of its
// answer becomes a row. The record pages and the records by kind share these descriptions, so a kind
// reads the same keys and words its rows the same way wherever it is listed.
struct RecordKind {
  enum class Shape {
    allInvestments,  // every investment, with its transfer state
    awaitingLoan,
    repaying,  // with the amount still to receive and whether the claim may be offered
    repaid,
    claimOffered,
    claimBought,
  };
  // How the status text is worded where the same records are listed twice.
  enum class Status { byState, fixed };

  const char* opt;
  const char* reuseIdentifier;
  Shape shape;
  Status status = Status::byState;

  bool isClaim() const { return shape == Shape::claimOffered || shape == Shape::claimBought; }
};

namespace RecordKinds {

// The pages of the investment records screen.
inline constexpr RecordKind kWaitMoney{"2002", "CELLID1", RecordKind::Shape::awaitingLoan};
inline constexpr RecordKind kDoingMoney{"2003", "CELLID3", RecordKind::Shape::repaying};
inline constexpr RecordKind kAlreadyMoney{"2004", "CELLID4", RecordKind::Shape::repaid};
inline constexpr RecordKind kTranslateYou{"2005", "CELLID5", RecordKind::Shape::claimOffered};
inline constexpr RecordKind kTranslateMe{"2006", "CELLID6", RecordKind::Shape::claimBought};

// The kinds of the records-by-kind menu, in menu order.
inline constexpr RecordKind kByKind[] = {
    {"40", "CELLID1", RecordKind::Shape::allInvestments},
    {"41", "CELLID2", RecordKind::Shape::awaitingLoan, RecordKind::Status::fixed},
    {"42", "CELLID3", RecordKind::Shape::repaying},
    {"44", "CELLID4", RecordKind::Shape::repaid},
    {"45", "CELLID5", RecordKind::Shape::claimOffered},
    {"53", "CELLID6", RecordKind::Shape::claimBought},
};
inline constexpr const char* kByKindTitles[] = {"理财记录", "待放款",   "收款中",
                                                "已收款",   "转让债权", "受认债权"};

// The menu row of a kind code, or -1.
int byKindIndexOf(std::string_view opt);

}  // namespace RecordKinds

// One row of a record list with the ids its tap needs, kept together so they can never fall out of step.
struct RecordRow {
  LookAllRecordModel model;
  Json rowId;          // what the row opens: the bid id, or the transfer id of a claim, as received
  Json investId;       // the investment of a repaying row ("id"), offered for transfer from there
  std::string isBebt;  // "is_debt" of a repaying row as "%ld": "0" when the claim cannot be offered
  long borrowId = 0;   // the loan a claim belongs to, from its "bid_no"

  // The row's id as a number, or 0 when the item brought none (such a row opens nothing).
  long rowIdValue() const;
  long investIdValue() const;
  // A repaying row still held whole may be offered for transfer instead of only opened.
  bool offersTransfer() const { return model.status == 0 && isBebt != "0"; }
};

namespace RecordText {

// The date of a server time object {"time": milliseconds since 1970} in the device's time zone as
// "yyyy-MM-dd"; a missing, null or malformed object gives the empty text, never 1970.
std::string dateOf(const Json& timeObject);
// "￥%.2f" of `received` taken from `due`, in double precision.
std::string remainingAmount(const Json& due, const Json& received);
// The loan of a claim's "bid_no": the text after its first character read as a whole number from its
// start; 0 when there is nothing to read.
long borrowIdOf(const Json& bidNo);

}  // namespace RecordText

// The row of an answer's item.
RecordRow recordRowFromItem(const RecordKind& kind, const Json& item);
// Writes the row into a record cell: title, date, caption, first amount in red, status and, for a
// repaying row, the amount still to receive.
void fillRecordCell(const RecordKind& kind, const RecordRow& row, LookAllRecordCell& cell);
// The status text of a row of the kind.
std::string recordStatusText(const RecordKind& kind, const LookAllRecordModel& model);
