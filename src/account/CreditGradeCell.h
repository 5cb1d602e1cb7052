#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A row of the credit points: the caption at the left, the value right-aligned before the "bai1" arrow
// at the row's right end.
class CreditGradeCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CellID";

  CreditGradeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  const std::shared_ptr<ui::Label>& nameTitle() const { return nameTitle_; }
  const std::shared_ptr<ui::Label>& account() const { return account_; }
  const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> nameTitle_;
  std::shared_ptr<ui::Label> account_;
  std::shared_ptr<ui::ImageView> iconImg_;
};
