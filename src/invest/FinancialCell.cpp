/*
 * Draws one listing as a table row: a card with its texts and a progress ring, and a deadline
 * strip below. The constructor builds the views once, and `setModel` then refills them each time
 * the row is used. The countdown is separate: `stopModel` starts or ends it, so a row needs both
 * calls to be complete. Reuse stops the countdown, and leaving or entering the window pauses or
 * resumes it.
 */
#include "invest/FinancialCell.h"

#include <cmath>

#include "core/widgets/ComputationTime.h"
#include "core/widgets/ProgressBarView.h"
#include "invest/FinancialCellModel.h"
#include "invest/InvestCommon.h"
#include "invest/RowText.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"

using InvestCommon::scaledRect;

namespace {

const ui::Color kCaptionGrey = ui::Color::rgb255(194, 194, 194);
const ui::Color kRed = ui::Color::redColor();

// Adds the new label to `parent`, so the frame is in that view's coordinates. Without a colour the
// label keeps its default.
std::shared_ptr<ui::Label> label(const std::shared_ptr<ui::View>& parent, const ui::Rect& frame, double size,
                                 std::optional<ui::Color> color = std::nullopt,
                                 ui::TextAlignment alignment = ui::TextAlignment::left) {
  auto made = ui::Label::create(frame);
  made->setFont(ui::Font::systemFontOfSize(size));
  if (color) made->setTextColor(*color);
  made->setTextAlignment(alignment);
  parent->addSubview(made);
  return made;
}

// `text` in red of `size`, its last character (the unit) in grey of `unitSize`.
ui::AttributedString withSmallUnit(const std::string& text, double size, double unitSize) {
  // The whole text is styled first and the last character again over it: "100元" gets red on four
  // characters, then grey on the one at index 3. This relies on the length counting characters,
  // not bytes. Empty text is passed over because its length minus one would not be a valid
  // position.
  ui::AttributedString out(text);
  out.addFont(ui::Font::systemFontOfSize(size), ui::Range{0, out.length()});
  out.addColor(kRed, ui::Range{0, out.length()});
  if (out.length() > 0) {
    out.addFont(ui::Font::systemFontOfSize(unitSize), ui::Range{out.length() - 1, 1});
    out.addColor(kCaptionGrey, ui::Range{out.length() - 1, 1});
  }
  return out;
}

}  // namespace

// A null table, or a dequeued cell that is not a `FinancialCell`, leads to a new cell, so the
// result is never null.
std::shared_ptr<FinancialCell> FinancialCell::cellWithTableView(
    const std::shared_ptr<ui::TableView>& tableView) {
  if (tableView) {
    if (auto reused = std::dynamic_pointer_cast<FinancialCell>(
            tableView->dequeueReusableCellWithIdentifier(kIdentifier)))
      return reused;
  }
  return std::make_shared<FinancialCell>();
}

FinancialCell::FinancialCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  view1_ = ui::View::create(scaledRect(10, 5, 300, 80));
  view1_->setBackgroundColor(ui::Color::rgb255(254, 255, 255));
  view1_->layer().setCornerRadius(5);
  contentView()->addSubview(view1_);
  title_ = label(view1_, scaledRect(10, 10, 170, 15), 13);
  detail_ = label(view1_, scaledRect(170, 15, 80, 10), 8, ui::Color::rgb255(195, 194, 194));
  label_ = label(view1_, scaledRect(10, 37, 50, 10), 9, kCaptionGrey);
  numberLabel_ = label(view1_, scaledRect(10, 55, 110, 15), 16, kRed);
  earningsLabel_ = label(view1_, scaledRect(100, 37, 50, 10), 9, kCaptionGrey, ui::TextAlignment::center);
  earningsNumber_ = label(view1_, scaledRect(100, 55, 50, 15), 16, kRed, ui::TextAlignment::center);
  financial_ = label(view1_, scaledRect(160, 37, 50, 10), 9, kCaptionGrey, ui::TextAlignment::right);
  financialTime_ = label(view1_, scaledRect(160, 55, 50, 15), 16, kRed, ui::TextAlignment::right);
  progress_ = ProgressBarView::create(scaledRect(232, 10, 60, 60));
  progress_->setBackgroundColor(ui::Color::clearColor());
  progress_->setProgressBarArcWidth(4);
  progress_->setWrapperArcWidth(4);
  progress_->setWrapperColor(ui::Color::rgb255(196, 196, 196));
  view1_->addSubview(progress_);
  // A child of the ring and not of the card, so its position counts from the ring's corner and it
  // moves with the ring.
  progressLabel_ = label(progress_, scaledRect(0, 20, 60, 10), 13, kRed, ui::TextAlignment::center);
  progressLabel1_ = label(progress_, scaledRect(10, 35, 40, 10), 11, std::nullopt, ui::TextAlignment::center);
  // Added after the ring, which it partly overlaps (180 to 270 against 232 to 292 across), so that
  // it is drawn on top. The rotation of -3π/16 is -33.75 degrees.
  imageView1_ = ui::ImageView::create(scaledRect(180, 25, 90, 30));
  imageView1_->layer().setValueForKeyPath(-3 * M_PI / 16, "transform.rotation");
  view1_->addSubview(imageView1_);
  // Runs from 75 to 85 in a card 80 high, so its lower half hangs over the edge; clipping the card
  // to its bounds would cut it off.
  image_ = ui::ImageView::create(scaledRect(10, 75, 60, 10));
  image_->setImage(ui::Image::named("标签"));
  view1_->addSubview(image_);
  imageLabel_ = ui::Label::create(scaledRect(0, 0, 60, 10));
  imageLabel_->setFont(ui::Font::fontWithNameSize("Arial", 10));
  imageLabel_->setTextColor(ui::Color::whiteColor());
  imageLabel_->setTextAlignment(ui::TextAlignment::center);
  image_->addSubview(imageLabel_);
  // Sits in the content view because it begins at 85, just where the card ends (5 + 80).
  imageTime_ = ui::ImageView::create(scaledRect(170, 85, 135, 10));
  imageTime_->setImage(ui::Image::named("截止时间"));
  contentView()->addSubview(imageTime_);
  timeLabel_ = ui::Label::create(scaledRect(0, 0, 130, 10));
  timeLabel_->setFont(ui::Font::fontWithNameSize("Arial", 9));
  timeLabel_->setTextColor(ui::Color::rgb255(94, 94, 94));
  timeLabel_->setTextAlignment(ui::TextAlignment::right);
  imageTime_->addSubview(timeLabel_);
}

void FinancialCell::setModel(const FinancialCellModel& model) {
  title_->setText(base::textOf(model.title));
  label_->setText(base::textOf(model.label));
  // Both sizes are 12 here, so the unit differs from the amount only in colour.
  numberLabel_->setAttributedText(withSmallUnit(base::textOf(model.numberLabel) + "元", 12, 12));
  earningsLabel_->setText(base::textOf(model.earningsLabel));
  earningsNumber_->setText(base::textOf(model.earningsNumber));
  financial_->setText(base::textOf(model.financial));
  const int unit = base::intValue(model.periodUnit);
  // -1 means years and 0 months; all other values count as days. A period of 12 with unit 0 reads
  // "12月", with the unit at half the size of the number.
  const char* unitText = unit == -1 ? "年" : unit == 0 ? "月" : "天";
  financialTime_->setAttributedText(withSmallUnit(base::textOf(model.financialTime) + unitText, 16, 8));
  switch (base::intValue(model.isDebt)) {
    case 0:
      imageView1_->setImage(ui::Image::named("不可转让(1).png"));
      break;
    case 1:
      // Cleared explicitly because a reused row still carries the image of the listing it showed
      // before.
      imageView1_->setImage(nullptr);
      break;
    default:
      break;
  }
  imageLabel_->setText(base::textOf(model.imageLabel));
  const float progress = base::floatValue(model.progress);
  // At zero the bar takes the same grey as the ring around it, so no red shows.
  progress_->setProgressBarColor(progress != 0 ? ui::Color::rgb255(191, 46, 46)
                                               : ui::Color::rgb255(196, 196, 196));
  // The model holds a percentage and the ring takes a fraction: 45 becomes 0.45.
  progress_->setCurrentProgress(progress / 100.0);
  progress_->setNeedsDisplay();
  // A short or missing amount leaves what there is, never a cut past its start.
  progressLabel_->setText(RowText::dropLast(base::textOf(model.progressLabel), 3));
  const int whole = base::intValue(model.progress);
  // From 100 to 199 the ended text replaces the model's own; 85 or 200 would show
  // `progressLabel1`.
  progressLabel1_->setText(whole >= 100 && whole <= 199 ? InvestCommon::kEnded
                                                        : base::textOf(model.progressLabel1));
}

// The countdown runs only with an amount of at least 1 and at least one second left, the same
// limit at which a tick ends it. Passing `isInWindow` lets a row filled before it is on screen
// wait for `didMoveToWindow` to start its timer.
void FinancialCell::stopModel(const FinancialCellModel& model) {
  const std::string deadline = base::textOf(model.startStoptimeLabel);
  if (base::intValue(model.numberLabel) >= 1 &&
      ComputationTime::ComputationTimeWithStopString(deadline) >= 1) {
    countdown_.start(deadline, timeLabel_, InvestCommon::kEnded, isInWindow());
    return;
  }
  // Stopped before the text is set, or a countdown still running from an earlier model would write
  // over it on its next tick.
  countdown_.stop();
  timeLabel_->setText(InvestCommon::kEnded);
}

void FinancialCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  // Keeps the old listing's deadline from being written into the row while it waits for a new
  // model.
  countdown_.stop();
}

void FinancialCell::didMoveToWindow() {
  ui::TableViewCell::didMoveToWindow();
  countdown_.setOnScreen(isInWindow());
}
