#pragma once

#include <memory>
#include <string>

#include "account/IntegralDetail.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A row of the audit items: the item's name over its audit date, and its points at the right.
class CheckBiodataCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CheckBiodataCell";

  CheckBiodataCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // The points as they are shown: a sign before every non-zero figure.
  static std::string pointsText(int score);
  void setDetail(const IntegralDetail& detail);

  const std::shared_ptr<ui::Label>& nameTitle() const { return nameTitle_; }
  const std::shared_ptr<ui::Label>& useTime() const { return useTime_; }
  const std::shared_ptr<ui::Label>& account() const { return account_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> nameTitle_;
  std::shared_ptr<ui::Label> useTime_;
  std::shared_ptr<ui::Label> account_;
};
