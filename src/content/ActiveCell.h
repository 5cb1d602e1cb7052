#pragma once

#include <memory>
#include <string>

#include "content/ActiveBackView.h"
#include "content/DiscoverModel.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A news row: a small grey date badge centred at the top and the white card under it.
class ActiveCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELLID2";
  static constexpr double kHeight = 110;
  static constexpr double kBadgeWidth = 100;
  static constexpr double kBadgeHeight = 15;
  static constexpr double kCardHeight = 70.5;
  static constexpr const char* kLookText = "立即查看";
  // The date badge shows this many leading characters of the publication time.
  static constexpr int kDateLength = 11;

  ActiveCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void setModel(const DiscoverModel& model);

  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ActiveBackView>& bottomView() const { return bottomView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ActiveBackView> bottomView_;
};
