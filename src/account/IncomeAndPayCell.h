#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// The row of a fund record, 60 points high: what happened over its day on the left, the amount on the
// right before a fixed arrow. Its list writes the texts and the amount's colour.
class IncomeAndPayCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 60;
  static constexpr const char* kCellId = "cellId";

  IncomeAndPayCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  // A row to reuse, or a new one.
  static std::shared_ptr<IncomeAndPayCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView);

  const std::shared_ptr<ui::Label>& nameTitle() const { return nameTitle_; }
  const std::shared_ptr<ui::Label>& useTime() const { return useTime_; }
  const std::shared_ptr<ui::Label>& account() const { return account_; }
  const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }

  void layoutSubviews() override;
  // What the money was, its amount in 元 (the row draws no unit), then when.
  std::string defaultAccessibilityLabel() const override;

 private:
  std::shared_ptr<ui::Label> nameTitle_;
  std::shared_ptr<ui::Label> useTime_;
  std::shared_ptr<ui::Label> account_;
  std::shared_ptr<ui::ImageView> iconImg_;
};
