#pragma once

#include <memory>
#include <string>

#include "invest/EndTimeCountdown.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

class FinancialCellModel;
class ProgressBarView;

// The product row of the older combined list: a white card with the title, the amount open, the return,
// the term, a progress ring round the minimum investment, the not-transferable stamp and the product
// tag, and under the card the time left until the investment deadline.
//
// Rows are reused by identifier. The countdown is worked out from the deadline on every tick and runs
// only while the row is on screen, so a reused or scrolled-away row leaves no timer behind.
class FinancialCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "tg";

  static std::shared_ptr<FinancialCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView);
  explicit FinancialCell(const std::string& reuseIdentifier = kIdentifier);

  void setModel(const FinancialCellModel& model);
  // Takes the deadline and starts the countdown, or shows "已结束" when nothing is open or left.
  void stopModel(const FinancialCellModel& model);
  void calcuRemainTime() { countdown_.tick(); }
  void prepareForReuse() override;
  void didMoveToWindow() override;

  long Time() const { return countdown_.secondsLeft(); }
  bool isCounting() const { return countdown_.isCounting(); }

  const std::shared_ptr<ui::View>& view1() const { return view1_; }
  const std::shared_ptr<ui::Label>& title() const { return title_; }
  const std::shared_ptr<ui::Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<ui::Label>& earningsNumber() const { return earningsNumber_; }
  const std::shared_ptr<ui::Label>& financialTime() const { return financialTime_; }
  const std::shared_ptr<ui::Label>& imageLabel() const { return imageLabel_; }
  const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }
  const std::shared_ptr<ui::Label>& progressLabel1() const { return progressLabel1_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::ImageView>& imageView1() const { return imageView1_; }
  const std::shared_ptr<ProgressBarView>& progress() const { return progress_; }

 private:
  EndTimeCountdown countdown_;
  std::shared_ptr<ui::View> view1_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> detail_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Label> numberLabel_;
  std::shared_ptr<ui::Label> earningsLabel_;
  std::shared_ptr<ui::Label> earningsNumber_;
  std::shared_ptr<ui::Label> financial_;
  std::shared_ptr<ui::Label> financialTime_;
  std::shared_ptr<ProgressBarView> progress_;
  std::shared_ptr<ui::Label> progressLabel_;
  std::shared_ptr<ui::Label> progressLabel1_;
  std::shared_ptr<ui::ImageView> imageView1_;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> imageLabel_;
  std::shared_ptr<ui::ImageView> imageTime_;
  std::shared_ptr<ui::Label> timeLabel_;
};
