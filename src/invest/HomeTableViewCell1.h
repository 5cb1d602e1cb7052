#pragma once

#include <memory>
#include <string>

#include "core/widgets/IdentifyView.h"
#include "invest/FinancialCellModel.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/TextField.h"

// The home page's large product row: a white card with the title, the minimum amount, the badges, the
// rate in large red figures, the term, the open amount and a status bar with a stamp over the card.
//
// States: open ("立即投资" on red, no stamp) while seconds and an amount remain; ended ("已结束" on
// grey, stamp "end") once the seconds run out with an amount left; full ("已满标" on grey, stamp
// "invest_all") when nothing is left open. While open, a 1-second timer on the main loop counts the
// seconds down; it stops when the row is reused or leaves the window, and picks up from the product's
// end time when the row comes back.
class HomeTableViewCell1 : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Cell1";

  HomeTableViewCell1(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void configCellWithModel(const FinancialCellModel& model);
  // One countdown tick.
  void calcuRemainTime();

  long time() const { return time_; }
  bool isTimerRunning() const { return timer_.isValid(); }
  const std::string& investmentAmountStr() const { return investmentAmountStr_; }

  const std::shared_ptr<ui::Label>& liquidityLabel() const { return liquidityLabel_; }
  const std::shared_ptr<ui::Label>& investmentLabel() const { return investmentLabel_; }
  const std::shared_ptr<IdentifyView>& creditBorrowImg() const { return creditBorrowImg_; }
  const std::shared_ptr<IdentifyView>& interestImg() const { return interestImg_; }
  const std::shared_ptr<ui::Label>& earningsValueLabel() const { return earningsValueLabel_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<ui::Label>& timeValueLabel() const { return timeValueLabel_; }
  const std::shared_ptr<ui::Label>& remainingAmountValueLabel() const { return remainingAmountValueLabel_; }
  const std::shared_ptr<ui::TextField>& countdownButton() const { return countdownButton_; }
  const std::shared_ptr<ui::ImageView>& stampImg() const { return stampImg_; }

  void layoutSubviews() override;
  void prepareForReuse() override;
  void willMoveToWindow(ui::Window* newWindow) override;
  void didMoveToWindow() override;
  // Each figure after its caption and with its unit: the card draws the rate's % apart and the amount
  // with none, captions under their figures.
  std::string defaultAccessibilityLabel() const override;

 private:
  void setView();
  void startTimer();
  // The status for the current seconds and amount, without counting.
  void showStatus();
  void showEnded();
  bool hasAmount() const;

  std::string investmentAmountStr_;
  std::string stopTime_;
  long time_ = 0;
  base::Timer timer_;

  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::Label> liquidityLabel_;
  std::shared_ptr<ui::Label> investmentLabel_;
  std::shared_ptr<IdentifyView> creditBorrowImg_;
  std::shared_ptr<IdentifyView> interestImg_;
  std::shared_ptr<ui::Label> earningsValueLabel_;
  std::shared_ptr<ui::Label> percentLabel_;
  std::shared_ptr<ui::Label> earningsLabel_;
  std::shared_ptr<ui::Label> timeValueLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> remainingAmountValueLabel_;
  std::shared_ptr<ui::Label> remainingAmountLabel_;
  std::shared_ptr<ui::TextField> countdownButton_;
  std::shared_ptr<ui::ImageView> stampImg_;
};
