#pragma once

#include <memory>
#include <string>

#include "core/widgets/IdentifyView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"
#include "transfer/TheTransferModel.h"

// The transfer market's row: the claim's title, its next repayment date (or that it has been repaid),
// what is still to be received, the rate in large red figures, the price, two badges, and a stamp
// across the row once the transfer has succeeded.
class DebtTransferCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELLID2";
  static constexpr double kHeight = 160;
  static constexpr int kSucceeded = 3;

  DebtTransferCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void setModel(const TheTransferModel& model);

  const std::shared_ptr<ui::Label>& titleL() const { return titleL_; }
  const std::shared_ptr<ui::Label>& repayDataL() const { return repayDataL_; }
  const std::shared_ptr<ui::Label>& incomeL() const { return incomeL_; }
  const std::shared_ptr<ui::Label>& rateL() const { return rateL_; }
  const std::shared_ptr<ui::Label>& sellL() const { return sellL_; }
  const std::shared_ptr<ui::ImageView>& stampImg() const { return stampImg_; }
  const std::shared_ptr<IdentifyView>& leftImg();
  const std::shared_ptr<IdentifyView>& rightImg();

  void layoutSubviews() override;
  // Each figure after its caption and with its unit, which the row draws in the caption under it.
  std::string defaultAccessibilityLabel() const override;

 private:
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::Label> repayDataL_;
  std::shared_ptr<ui::Label> incomeL_;
  std::shared_ptr<ui::Label> incomeTextL_;
  std::shared_ptr<ui::Label> rateL_;
  std::shared_ptr<ui::Label> rateTitleL_;
  std::shared_ptr<ui::Label> sellTextL_;
  std::shared_ptr<ui::Label> sellL_;
  std::shared_ptr<ui::ImageView> iconImg_;
  std::shared_ptr<ui::ImageView> stampImg_;
  std::shared_ptr<ui::View> topLine_;
  std::shared_ptr<ui::View> bottomLine_;
  std::shared_ptr<IdentifyView> leftImg_;
  std::shared_ptr<IdentifyView> rightImg_;
  double rateWidth_ = 0;
};
