/*
 * Fills a product row from a model and places its views in a separate layout pass. setModel writes
 * texts, colours, progress and stamp, measures the rate and asks for layout; layoutSubviews then
 * sets the frames, using the measured width kept in rateWidth_. The badges and the gauge are
 * loaded from nibs on first access, which the constructor triggers by adding them. The spoken
 * label is put together from what the views currently hold, so it follows the last fill, while the
 * two captions it reads get their text only during layout.
 */
#include "invest/InvestItemCell.h"

#include <algorithm>
#include <cmath>

#include "invest/ProductRowLayout.h"
#include "invest/RowText.h"
#include "platform/base/value.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kCaption = ui::Color::rgb255(170, 169, 169);

}  // namespace

InvestItemCell::InvestItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  titleL_ = ui::Label::create();
  minMoneyL_ = ui::Label::create();
  rateL_ = ui::Label::create();
  rateTitleL_ = ui::Label::create();
  limitTimeL_ = ui::Label::create();
  limitTimeTitleL_ = ui::Label::create();
  stampImg_ = ui::ImageView::create();
  topLine_ = ui::View::create();
  bottomLine_ = ui::View::create();
  progressView()->rateL()->setTextColor(ui::Color::rgb255(102, 102, 102));
  // The stamp is added after the labels, badges and gauge so that it lies over them, with the
  // separator lines added last.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           titleL_, minMoneyL_, rateL_, rateTitleL_, limitTimeL_, limitTimeTitleL_, leftImg(), rightImg(),
           progressView(), stampImg_, topLine_, bottomLine_}) {
    contentView()->addSubview(view);
  }
}

// Loads once and keeps the view; the constructor's call comes first, so later callers get the view
// already in the row.
const std::shared_ptr<IdentifyView>& InvestItemCell::leftImg() {
  if (!leftImg_) leftImg_ = IdentifyView::loadFromNib();
  return leftImg_;
}

const std::shared_ptr<IdentifyView>& InvestItemCell::rightImg() {
  if (!rightImg_) rightImg_ = IdentifyView::loadFromNib();
  return rightImg_;
}

const std::shared_ptr<ProgressView>& InvestItemCell::progressView() {
  if (!progressView_) progressView_ = ProgressView::loadFromNib();
  return progressView_;
}

// Order matters: the heading is laid out first because the rate's top and height come from the
// minimum amount's frame, and each figure is placed from its caption's frame.
void InvestItemCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();

  ProductRowLayout::layOutHeading(*titleL_, *minMoneyL_);

  const double w1 = RowText::titleFont("年化收益率", 14);
  rateTitleL_->setFrame(ui::Rect(15, h - 15 - 14, w1, 14));
  rateTitleL_->setText("年化收益率");
  rateTitleL_->setFont(ui::Font::systemFontOfSize(14));
  rateTitleL_->setTextColor(kCaption);
  const double rateTop = minMoneyL_->frame().maxY() + 5;
  // A wide rate (five figures at 32 points) would be cut in the caption's width: the label grows instead.
  const double rateWidth = std::max(w1 + 10, rateWidth_);
  // The rate fills the space between the minimum amount and its own caption. In a row 127 high the
  // caption starts at 98; if the amount ends at 50, the rate runs from 55 for 43 points and ends
  // right at the caption.
  rateL_->setFrame(
      ui::Rect(10, rateTop, rateWidth, rateTitleL_->frame().minY() - minMoneyL_->frame().maxY() - 5));
  rateL_->setTextAlignment(ui::TextAlignment::center);

  const double w2 = RowText::titleFont("投资期限", 14);
  limitTimeTitleL_->setFrame(ui::Rect((w - w2) / 2, h - 15 - 14, w2, 14));
  limitTimeTitleL_->setText("投资期限");
  limitTimeTitleL_->setFont(ui::Font::systemFontOfSize(14));
  limitTimeTitleL_->setTextColor(kCaption);
  limitTimeTitleL_->setTextAlignment(ui::TextAlignment::left);
  // The offsets add up to the label's height of 44, so the term ends where its caption begins:
  // from 54 to 98 in a row 127 high.
  limitTimeL_->setFrame(
      ui::Rect(limitTimeTitleL_->frame().minX(), limitTimeTitleL_->frame().minY() - 10 - 24 - 10, w2, 44));
  limitTimeL_->setTextAlignment(ui::TextAlignment::center);

  ProductRowLayout::layOutFrame(*this, leftImg(), rightImg(), *progressView(), *stampImg_, *topLine_,
                                *bottomLine_);
}

// Being const, this reads the members directly instead of the loading getters, and a view not yet
// loaded contributes empty text.
std::string InvestItemCell::defaultAccessibilityLabel() const {
  const auto said = [](const std::shared_ptr<ui::Label>& label) { return ui::accessibilityLabelOf(*label); };
  auto progress = progressView_;
  // The badges (信用借款, 本息保障) as the picture reads them, one word each.
  const auto badge = [](const std::shared_ptr<IdentifyView>& view) {
    std::string text = view ? ui::combinedAccessibilityLabel(*view) : std::string();
    std::erase(text, '\n');
    return text;
  };
  return ui::spokenPairs({{"", said(titleL_), ""},
                          {"", badge(leftImg_), ""},
                          {"", badge(rightImg_), ""},
                          {"", said(minMoneyL_), ""},
                          {said(rateTitleL_), said(rateL_), "%"},
                          {said(limitTimeTitleL_), said(limitTimeL_), ""},
                          {"进度", progress ? said(progress->rateL()) : std::string(), "%"},
                          {"", progress ? said(progress->statusL()) : std::string(), ""}});
}

void InvestItemCell::setModel(const FinancialCellModel& model) {
  titleL_->setText(base::textOf(model.title));
  const auto rate =
      RowText::textFont1Font2LengthTextColor(base::textOf(model.earningsNumber), 32, 12, 1, kRed);
  rateL_->setAttributedText(rate);
  // Rounded up so the label is never a fraction of a point too narrow: 71.2 becomes 72. The frame
  // depends on this width, hence the layout request that follows.
  rateWidth_ = std::ceil(RowText::styledWidth(rate, 32));
  setNeedsLayout();

  const std::string term = base::textOf(model.financialTime);
  // The unit code selects the suffix: -1 is years, 0 is months and any other value is days. The
  // length passed along is the suffix's character count, 1 for 年 and 天 but 2 for 个月, and must
  // change with the suffix.
  const int unit = base::intValue(model.periodUnit);
  const auto black = ui::Color::blackColor();
  if (unit == -1) {
    limitTimeL_->setAttributedText(RowText::textFont1Font2LengthTextColor(term + "年", 24, 14, 1, black));
  } else if (unit == 0) {
    limitTimeL_->setAttributedText(RowText::textFont1Font2LengthTextColor(term + "个月", 24, 14, 2, black));
  } else {
    limitTimeL_->setAttributedText(RowText::textFont1Font2LengthTextColor(term + "天", 24, 14, 1, black));
  }

  const int progress = base::intValue(model.progress);
  const bool ended = isEndedProgress(progress);
  progressView()->setPercentAnimated(progress, true);
  // The amount comes as "100.00": the row shows it without the decimal point and the two decimals.
  minMoneyL_->setText(RowText::dropLast(base::textOf(model.progressLabel), 3) + "元起投");
  if (ended) {
    progressView()->statusL()->setText("已结束");
    progressView()->statusL()->setTextColor(kCaption);
    stampImg_->setImage(ui::Image::named("invest_all"));
    stampImg_->setHidden(false);
  } else {
    progressView()->statusL()->setText("抢标中");
    progressView()->statusL()->setTextColor(kRed);
    // Only hidden: a reused row may still carry the stamp image from an ended product.
    stampImg_->setHidden(true);
  }
}
