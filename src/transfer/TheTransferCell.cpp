/*
 * Draws one claim as a card with a deadline strip under it, and runs that strip's countdown. A
 * caller takes a cell from cellWithTableView, then calls setModel for the texts and stopModel for
 * the strip; setModel alone leaves the strip's text untouched. The countdown is stopped when the
 * row is reused or stopModel runs again, and is told when the cell's window changes.
 */
#include "transfer/TheTransferCell.h"

#include "core/widgets/ComputationTime.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"

using InvestCommon::scaledRect;

namespace {

const ui::Color kCaptionGrey = ui::Color::rgb255(200, 200, 200);

void style(ui::Label& label, const ui::Rect& frame, double size, const ui::Color& color,
           ui::TextAlignment alignment = ui::TextAlignment::left) {
  label.setFrame(frame);
  label.setFont(ui::Font::systemFontOfSize(size));
  label.setTextColor(color);
  label.setTextAlignment(alignment);
}

}  // namespace

std::shared_ptr<TheTransferCell> TheTransferCell::cellWithTableView(
    const std::shared_ptr<ui::TableView>& tableView) {
  if (tableView) {
    // An empty queue or a cell of another type gives null here and falls through to a new cell.
    if (auto reused = std::dynamic_pointer_cast<TheTransferCell>(
            tableView->dequeueReusableCellWithIdentifier(kIdentifier)))
      return reused;
  }
  return std::make_shared<TheTransferCell>();
}

TheTransferCell::TheTransferCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  view1_ = ui::View::create(scaledRect(10, 5, 300, 80));
  view1_->setBackgroundColor(ui::Color::rgb255(254, 255, 255));
  view1_->layer().setCornerRadius(5);
  contentView()->addSubview(view1_);
  imageTime_ = ui::ImageView::create();
  contentView()->addSubview(imageTime_);
  timeLabel_ = ui::Label::create(scaledRect(0, 0, 130, 10));
  timeLabel_->setFont(ui::Font::fontWithNameSize("Arial", 9));
  timeLabel_->setTextColor(ui::Color::rgb255(94, 94, 94));
  timeLabel_->setTextAlignment(ui::TextAlignment::right);
  imageTime_->addSubview(timeLabel_);
  // The loop goes through the addresses of the members because it assigns the labels; initCell
  // dereferences them, so it has to come after.
  for (auto* part : {&title_, &transferPriceStr_, &debtAmountStrLabel_, &debtAmountStr_,
                     &repaymentTimeStrLabel_, &repaymentTimeStr_, &aprStrLabel_, &aprStr_}) {
    *part = ui::Label::create();
    view1_->addSubview(*part);
  }
  initCell();
}

void TheTransferCell::initCell() {
  style(*title_, scaledRect(10, 10, 170, 15), 13, ui::Color::rgb255(59, 64, 64));
  style(*transferPriceStr_, scaledRect(175, 12, 100, 10), 10, ui::Color::redColor());
  style(*debtAmountStrLabel_, scaledRect(10, 37, 50, 10), 9, kCaptionGrey);
  debtAmountStrLabel_->setText("待收本息");
  style(*debtAmountStr_, scaledRect(15, 55, 110, 15), 16, ui::Color::redColor());
  style(*repaymentTimeStrLabel_, scaledRect(110, 37, 50, 10), 9, kCaptionGrey, ui::TextAlignment::center);
  repaymentTimeStrLabel_->setText("还款日期");
  style(*repaymentTimeStr_, scaledRect(120, 55, 115, 15), 16, ui::Color::redColor());
  style(*aprStrLabel_, scaledRect(240, 37, 50, 10), 9, kCaptionGrey);
  aprStrLabel_->setText("年利率");
  style(*aprStr_, scaledRect(240, 55, 50, 15), 16, ui::Color::redColor());
  // The strip starts at 85, where the card ends: 5 + 80.
  imageTime_->setFrame(scaledRect(170, 85, 135, 10));
  imageTime_->setImage(ui::Image::named("截止时间"));
}

void TheTransferCell::setModel(const TheTransferModel& model) {
  model_ = model;
  // The base style goes on first, so that the price's own fonts and colours from initData are
  // applied last.
  initCell();
  initData();
}

void TheTransferCell::initData() {
  title_->setText(base::textOf(model_.title));
  ui::AttributedString price("抢拍价： " + base::textOf(model_.transferPriceStr));
  price.addFont(ui::Font::systemFontOfSize(10), ui::Range{0, price.length()});
  price.addColor(ui::Color::redColor(), ui::Range{0, price.length()});
  // The grey goes over the red for the first 4 characters, three of caption and the colon; the
  // figure after them stays red.
  price.addColor(kCaptionGrey, ui::Range{0, 4});
  transferPriceStr_->setAttributedText(price);
  debtAmountStr_->setText(base::textOf(model_.debtAmountStr));
  const std::string repayment = base::textOf(model_.repaymentTimeStr);
  // An empty date shows kRepaid instead of a blank.
  repaymentTimeStr_->setText(repayment.empty() ? kRepaid : repayment);
  aprStr_->setText(base::textOf(model_.aprStr));
}

void TheTransferCell::stopModel(const TheTransferModel& model) {
  // A countdown still running for the previous claim would write over the text set below.
  countdown_.stop();
  // 3 has to be tested before the general positive case, which could otherwise start a countdown
  // for it.
  if (model.status == 3) {
    timeLabel_->setText(kSucceeded);
  } else if (model.status < 0) {
    timeLabel_->setText(kOver);
  } else if (model.status > 0) {
    const std::string endTime = base::textOf(model.endTimeStr);
    // A result of 0 or less shows kOver at once; from 1 on the countdown takes over the label.
    if (ComputationTime::ComputationTimeWithStopString(endTime) < 1) {
      timeLabel_->setText(kOver);
    } else {
      // A cell being filled may not be in a window yet; didMoveToWindow passes the change on
      // later.
      countdown_.start(endTime, timeLabel_, kOver, isInWindow());
    }
  }
}

std::string TheTransferCell::defaultAccessibilityLabel() const {
  const auto said = [](const std::shared_ptr<ui::Label>& label) { return ui::accessibilityLabelOf(*label); };
  // The price is taken from the model because the label's text already contains its caption, which
  // would then be spoken twice.
  return ui::spokenPairs({{"", said(title_), ""},
                          {"抢拍价", base::textOf(model_.transferPriceStr), "元"},
                          {said(debtAmountStrLabel_), said(debtAmountStr_), "元"},
                          {said(repaymentTimeStrLabel_), said(repaymentTimeStr_), ""},
                          {said(aprStrLabel_), said(aprStr_), "%"},
                          // A countdown is not said: the row's name would change every second.
                          {"", countdown_.isCounting() ? std::string() : said(timeLabel_), ""}});
}

void TheTransferCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  // Stopped before the text is cleared, so that no later tick can fill it again.
  countdown_.stop();
  // A status of 0 leaves the strip as it is; on a reused row that would be another claim's strip.
  timeLabel_->setText("");
}

void TheTransferCell::didMoveToWindow() {
  ui::TableViewCell::didMoveToWindow();
  countdown_.setOnScreen(isInWindow());
}
