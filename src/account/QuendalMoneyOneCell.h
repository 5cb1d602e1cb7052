#pragma once

#include <memory>
#include <string>

#include "account/QuendalModel.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A coin record: its kind and amount on the first line with the time at the right, the summary under
// them.
class QuendalMoneyOneCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELLID1";
  static constexpr double kHeight = 55;

  QuendalMoneyOneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // A kind other than income, expense or expiry shows neither a kind nor an amount.
  void buildModel(const QuendalModel& model);

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& money() const { return money_; }
  const std::shared_ptr<ui::Label>& subTitle() const { return subTitle_; }
  const std::shared_ptr<ui::Label>& time() const { return time_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> subTitle_;
  std::shared_ptr<ui::Label> time_;
};
