#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/TableViewCell.h"

// The plain row of the product and transfer details' short menus, with a one-point line at its bottom
// that a host may take away (the last row has none).
class FinancialLowTableViewCell : public ui::TableViewCell {
 public:
  FinancialLowTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }

 private:
  std::shared_ptr<ui::View> lineView_;
};
