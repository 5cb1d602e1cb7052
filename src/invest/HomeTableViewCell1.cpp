/*
 * Draws a product card and keeps its status bar and stamp in step with the remaining time and
 * amount. setView builds the parts once, with frames scaled from a 320 by 568 layout, and
 * configCellWithModel fills them and picks the first status. While the product is open, a timer
 * drives calcuRemainTime, which lowers time_ and passes on to showStatus. Reuse and leaving the
 * window stop the timer, and didMoveToWindow restarts it from stopTime_. All status decisions rest
 * on time_ and investmentAmountStr_, so both must be set before a status is shown.
 */
#include "invest/HomeTableViewCell1.h"

#include "core/widgets/ComputationTime.h"
#include "invest/RowText.h"
#include "platform/base/value.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kGrey = ui::Color::rgb255(210, 210, 210);
const ui::Color kCaption = ui::Color::rgb255(170, 169, 169);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double fontSize, const ui::Color& color,
                                 ui::TextAlignment alignment, const std::string& text = {}) {
  auto l = ui::Label::create(frame);
  l->setFont(ui::Font::systemFontOfSize(fontSize));
  l->setTextColor(color);
  l->setTextAlignment(alignment);
  l->setText(text);
  return l;
}

std::shared_ptr<IdentifyView> badge(const ui::Rect& frame, const char* image, const char* text) {
  auto b = IdentifyView::loadFromNib();
  RowText::setUpBadge(*b, frame, image, text);
  return b;
}

// The percent sign has its own smaller label, so "8.5%" becomes "8.5" here and the sign is not
// drawn twice.
std::string withoutPercent(std::string text) {
  std::erase(text, '%');
  return text;
}

}  // namespace

HomeTableViewCell1::HomeTableViewCell1(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setView();
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
}

// Frames are chained: a label reads the edges of those created before it, so the creation order
// matters. On a 320 by 568 screen the title spans y 17 to 37, the minimum amount 42 to 57, the
// rate 62 to 129, its caption 134 to 148, the term 157 to 171, the term's caption 181 to 195 and
// the status bar 210 to 250, inside a card 268 high.
void HomeTableViewCell1::setView() {
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();
  setBackgroundColor(ui::Color::clearColor());

  card_ = ui::View::create(ui::Rect(0, 0, sw, 268 * sh / 568));
  card_->setBackgroundColor(ui::Color::whiteColor());
  addSubview(card_);

  liquidityLabel_ = label(ui::Rect(15 * sw / 320, 17 * sh / 568, sw / 2, 20 * sh / 568), 15,
                          ui::Color::blackColor(), ui::TextAlignment::left);
  addSubview(liquidityLabel_);
  investmentLabel_ =
      label(ui::Rect(15 * sw / 320, liquidityLabel_->frame().maxY() + 5 * sh / 568, sw / 2, 15 * sh / 568),
            15, kCaption, ui::TextAlignment::left);
  addSubview(investmentLabel_);

  // The badges are placed from the right edge inwards: at a width of 320 the first spans x 269 to
  // 305 and the second 218 to 254.
  const double badgeW = 36 * sw / 320, badgeH = 38 * sh / 568;
  interestImg_ =
      badge(ui::Rect(sw - 15 * sw / 320 - badgeW, 0, badgeW, badgeH), "borrow_safeguard", "本息\n保障");
  creditBorrowImg_ = badge(ui::Rect(interestImg_->frame().minX() - 15 * sw / 320 - badgeW, 0, badgeW, badgeH),
                           "Invest_borrow", "信用\n借款");
  addSubview(interestImg_);
  addSubview(creditBorrowImg_);

  // Right-aligned figures and a left-aligned percent sign meet at this label's right edge, so the
  // sign stays next to the number whatever its length.
  earningsValueLabel_ = label(
      ui::Rect(0, investmentLabel_->frame().maxY() + 5 * sh / 568, sw * 2 / 3 - 15 * sw / 320, 67 * sh / 568),
      67 * sh / 568, kRed, ui::TextAlignment::right);
  addSubview(earningsValueLabel_);
  const ui::Rect rate = earningsValueLabel_->frame();
  // Taking 31 from the figures' bottom edge aligns the two boxes at the bottom: on a 568-high
  // screen both end at 129.
  percentLabel_ = label(ui::Rect(rate.maxX(), rate.maxY() - 31 * sh / 568, sw - rate.width(), 31 * sh / 568),
                        31 * sh / 568, kRed, ui::TextAlignment::left, "%");
  addSubview(percentLabel_);
  earningsLabel_ = label(ui::Rect(0, rate.maxY() + 5 * sh / 568, sw, 14 * sh / 568), 14 * sh / 568, kCaption,
                         ui::TextAlignment::center, "年化收益率");
  addSubview(earningsLabel_);

  timeValueLabel_ = label(ui::Rect(0, earningsLabel_->frame().maxY() + 9 * sh / 568, sw / 2, 14 * sh / 568),
                          14 * sh / 568, ui::Color::blackColor(), ui::TextAlignment::center);
  addSubview(timeValueLabel_);
  timeLabel_ = label(ui::Rect(0, timeValueLabel_->frame().maxY() + 10 * sh / 568, sw / 2, 14 * sh / 568),
                     14 * sh / 568, kCaption, ui::TextAlignment::center, "投资期限");
  addSubview(timeLabel_);
  remainingAmountValueLabel_ =
      label(ui::Rect(timeValueLabel_->frame().maxX(), timeValueLabel_->frame().minY(), sw / 2, 14 * sh / 568),
            14 * sh / 568, ui::Color::blackColor(), ui::TextAlignment::center);
  addSubview(remainingAmountValueLabel_);
  remainingAmountLabel_ =
      label(ui::Rect(timeLabel_->frame().maxX(), remainingAmountValueLabel_->frame().maxY() + 10 * sh / 568,
                     sw / 2, 14 * sh / 568),
            14 * sh / 568, kCaption, ui::TextAlignment::center, "剩余金额");
  addSubview(remainingAmountLabel_);

  countdownButton_ = ui::TextField::create(ui::Rect(
      (sw - 290 * sw / 320) / 2, timeLabel_->frame().maxY() + 15 * sh / 568, 290 * sw / 320, 40 * sh / 568));
  // The text field serves as a coloured status bar, so it must not accept editing or touches.
  countdownButton_->setUserInteractionEnabled(false);
  countdownButton_->setFont(ui::Font::systemFontOfSize(14 * sh / 568));
  countdownButton_->setTextAlignment(ui::TextAlignment::center);
  countdownButton_->setTextColor(ui::Color::whiteColor());
  countdownButton_->setBackgroundColor(kRed);
  countdownButton_->layer().setCornerRadius(5);
  countdownButton_->setClipsToBounds(true);
  countdownButton_->layer().setBorderColor(ui::Color::clearColor());
  addSubview(countdownButton_);

  // The stamp keeps a fixed 90-point size while the card scales; the offsets centre it on the
  // card.
  stampImg_ = ui::ImageView::create(ui::Rect((sw - 90) / 2, (268 * sh / 568 - 90) / 2, 90, 90));
  addSubview(stampImg_);
  bringSubviewToFront(stampImg_);
}

void HomeTableViewCell1::configCellWithModel(const FinancialCellModel& model) {
  liquidityLabel_->setText(base::textOf(model.title));
  investmentLabel_->setText(std::to_string(base::intValue(model.min_invest_amount)) + "元起投");
  earningsValueLabel_->setText(withoutPercent(base::textOf(model.aprStr)));
  const std::string period = base::textOf(model.period);
  // The codes match those in FinancialTopView, except that there an unknown unit reads as months.
  switch (base::intValue(model.period_unit)) {
    case -1:
      timeValueLabel_->setText(period + " 年");
      break;
    case 0:
      timeValueLabel_->setText(period + " 个月");
      break;
    case 1:
      timeValueLabel_->setText(period + " 天");
      break;
    default:
      break;  // an unknown unit leaves the term as it was
  }
  remainingAmountValueLabel_->setText(base::textOf(model.investmentAmountStr));

  // The previous product's countdown has to end before time_ and stopTime_ are replaced, or its
  // ticks would act on the new values.
  timer_.invalidate();
  stopTime_ = base::textOf(model.startStoptimeLabel);
  time_ = ComputationTime::ComputationTimeWithStopString(stopTime_);
  // hasAmount reads this field, so it is set before the check below.
  investmentAmountStr_ = base::textOf(model.investmentAmountStr);
  // Full is tested ahead of the time, so a product with nothing left shows as full even after its
  // end time.
  if (!hasAmount()) {
    countdownButton_->setText("已满标");
    countdownButton_->setBackgroundColor(kGrey);
    stampImg_->setImage(ui::Image::named("invest_all"));
  } else if (time_ >= 1) {
    startTimer();
  } else {
    showEnded();
  }
}

void HomeTableViewCell1::startTimer() {
  // The first tick comes at once, so the status shows without waiting a second.
  calcuRemainTime();
  // With time_ at 1 the immediate tick has already brought it to 0 and shown the ended state, so
  // no timer is scheduled.
  if (time_ <= 0) return;
  // The timer callback must not own the row; once the row is gone, lock() returns null and the
  // tick does nothing.
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak] {
    if (auto self = std::static_pointer_cast<HomeTableViewCell1>(weak.lock())) self->calcuRemainTime();
  });
}

void HomeTableViewCell1::calcuRemainTime() {
  time_ -= 1;
  showStatus();
  // Nothing changes any more once the row shows ended.
  if (time_ <= 0) timer_.invalidate();
}

void HomeTableViewCell1::showStatus() {
  // The full state is set in configCellWithModel, and returning here keeps later layout passes
  // from overwriting it.
  if (!hasAmount()) return;
  if (time_ > 0) {
    countdownButton_->setText("立即投资");
    countdownButton_->setBackgroundColor(kRed);
    stampImg_->setImage(nullptr);
  } else {
    showEnded();
  }
}

void HomeTableViewCell1::showEnded() {
  countdownButton_->setText("已结束");
  countdownButton_->setBackgroundColor(kGrey);
  stampImg_->setImage(ui::Image::named("end"));
}

// Built from the labels' current texts, so the status spoken is the one on the bar. The stamp and
// the badges are not included.
std::string HomeTableViewCell1::defaultAccessibilityLabel() const {
  return ui::spokenPairs({{"", liquidityLabel_->text(), ""},
                          {"", investmentLabel_->text(), ""},
                          {earningsLabel_->text(), earningsValueLabel_->text(), "%"},
                          {timeLabel_->text(), timeValueLabel_->text(), ""},
                          {remainingAmountLabel_->text(), remainingAmountValueLabel_->text(), "元"},
                          {"", countdownButton_->text(), ""}});
}

// The text is wrapped in Json to go through the same integer conversion as the model's fields. Any
// non-zero result counts as an open amount.
bool HomeTableViewCell1::hasAmount() const {
  return base::intValue(Json(investmentAmountStr_)) != 0;
}

void HomeTableViewCell1::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Layout can run at any moment, so it redraws the status without calling calcuRemainTime, which
  // would take off a second.
  showStatus();
}

// Stopping the timer is enough here, since configCellWithModel replaces the amount, the end time
// and time_ for the next product.
void HomeTableViewCell1::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  timer_.invalidate();
}

void HomeTableViewCell1::willMoveToWindow(ui::Window* newWindow) {
  ui::TableViewCell::willMoveToWindow(newWindow);
  // A null window means the row is leaving the screen's hierarchy; time_ stays as it was, so
  // didMoveToWindow can tell whether the row was still open.
  if (!newWindow) timer_.invalidate();
}

void HomeTableViewCell1::didMoveToWindow() {
  ui::TableViewCell::didMoveToWindow();
  // Nothing to resume when the row has left, is already counting, is full or had ended.
  if (!window() || timer_.isValid() || !hasAmount() || time_ <= 0) return;
  // The ticks missed while away are taken from the end time itself.
  time_ = ComputationTime::ComputationTimeWithStopString(stopTime_) + 1;
  startTimer();
}
