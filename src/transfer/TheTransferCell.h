#pragma once

#include <memory>
#include <string>

#include "invest/EndTimeCountdown.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "transfer/TheTransferModel.h"

// The transfer row of the older combined list: a white card with the claim's title, auction price,
// principal and interest to come, repayment date and rate, and under the card the time left until the
// transfer closes or its outcome.
//
// Rows are reused by identifier. The countdown is worked out from the closing time on every tick and
// runs only while the row is on screen, so a reused or scrolled-away row leaves no timer behind.
class TheTransferCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "theT";
  static constexpr const char* kSucceeded = "成功";
  static constexpr const char* kOver = "结束";
  static constexpr const char* kRepaid = "已还款";

  static std::shared_ptr<TheTransferCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView);
  explicit TheTransferCell(const std::string& reuseIdentifier = kIdentifier);

  void setModel(const TheTransferModel& model);
  // Settles the strip by the claim's state, or starts the countdown of an open claim.
  void stopModel(const TheTransferModel& model);
  void calcuRemainTime() { countdown_.tick(); }
  void prepareForReuse() override;
  void didMoveToWindow() override;
  // Each figure after its caption and with its unit; the row draws captions over figures.
  std::string defaultAccessibilityLabel() const override;

  long Time() const { return countdown_.secondsLeft(); }
  bool isCounting() const { return countdown_.isCounting(); }
  const TheTransferModel& model() const { return model_; }

  const std::shared_ptr<ui::Label>& title() const { return title_; }
  const std::shared_ptr<ui::Label>& transferPriceStr() const { return transferPriceStr_; }
  const std::shared_ptr<ui::Label>& debtAmountStr() const { return debtAmountStr_; }
  const std::shared_ptr<ui::Label>& repaymentTimeStr() const { return repaymentTimeStr_; }
  const std::shared_ptr<ui::Label>& aprStr() const { return aprStr_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  void initCell();
  void initData();

  EndTimeCountdown countdown_;
  TheTransferModel model_;

  std::shared_ptr<ui::View> view1_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> transferPriceStr_;
  std::shared_ptr<ui::Label> debtAmountStrLabel_;
  std::shared_ptr<ui::Label> debtAmountStr_;
  std::shared_ptr<ui::Label> repaymentTimeStrLabel_;
  std::shared_ptr<ui::Label> repaymentTimeStr_;
  std::shared_ptr<ui::Label> aprStrLabel_;
  std::shared_ptr<ui::Label> aprStr_;
  std::shared_ptr<ui::ImageView> imageTime_;
  std::shared_ptr<ui::Label> timeLabel_;
};
