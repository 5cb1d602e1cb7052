#pragma once

#include <memory>
#include <string>

#include "core/widgets/IdentifyView.h"
#include "core/widgets/ProgressView.h"
#include "invest/FinancialCellModel.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// The product row of the investment market: title, minimum amount, the rate in large red figures, the
// term, two badges, the subscription gauge with the product's state under it, and a stamp across the
// row once the product has ended. Every fill rewrites every view, so a reused row shows nothing of the
// product it showed before.
class InvestItemCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELLID1";
  static constexpr double kHeight = 127;

  InvestItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void setModel(const FinancialCellModel& model);
  // A progress from 100 to 199 per cent marks a product as ended; everything else is open.
  static bool isEndedProgress(int progress) { return progress >= 100 && progress <= 199; }

  const std::shared_ptr<ui::Label>& titleL() const { return titleL_; }
  const std::shared_ptr<ui::Label>& minMoneyL() const { return minMoneyL_; }
  const std::shared_ptr<ui::Label>& rateL() const { return rateL_; }
  const std::shared_ptr<ui::Label>& limitTimeL() const { return limitTimeL_; }
  const std::shared_ptr<ui::ImageView>& stampImg() const { return stampImg_; }
  const std::shared_ptr<IdentifyView>& leftImg();
  const std::shared_ptr<IdentifyView>& rightImg();
  const std::shared_ptr<ProgressView>& progressView();

  void layoutSubviews() override;
  // Each figure after its caption, as a reader should hear it; the row draws captions beside or under.
  std::string defaultAccessibilityLabel() const override;

 private:
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::Label> minMoneyL_;
  std::shared_ptr<ui::Label> rateL_;
  std::shared_ptr<ui::Label> rateTitleL_;
  std::shared_ptr<ui::Label> limitTimeL_;
  std::shared_ptr<ui::Label> limitTimeTitleL_;
  std::shared_ptr<ui::View> topLine_;
  std::shared_ptr<ui::View> bottomLine_;
  std::shared_ptr<ui::ImageView> stampImg_;
  std::shared_ptr<IdentifyView> leftImg_;
  std::shared_ptr<IdentifyView> rightImg_;
  std::shared_ptr<ProgressView> progressView_;
  double rateWidth_ = 0;
};
