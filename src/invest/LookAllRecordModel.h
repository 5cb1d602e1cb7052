#pragma once

#include <string>

// One row of an investment or claim record list, as the list has already worded it. Texts never set
// read as empty, numbers as 0.
class LookAllRecordModel {
 public:
  std::string investAmount;   // the first amount as received, shown after "￥"
  std::string time;           // the date, already formatted
  long status = 0;            // the record's state, from which the list picks the status text
  long status1 = 0;           // the transfer state of an investment in the list of all investments
  std::string bidId;          // kept for the record's sake; no list reads it
  std::string titleName;      // the product's or the claim's title
  std::string investAmount1;  // the amount still to receive, already "￥%.2f"
};
