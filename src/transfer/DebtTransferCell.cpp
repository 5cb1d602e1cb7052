/*
 * Builds, fills and lays out one row of the transfer market. The constructor creates the views
 * once; setModel writes the texts of a claim, switches the stamp and measures the rate, and
 * layoutSubviews sets the fixed captions, fonts, colours and frames. The two share rateWidth_,
 * which setModel stores and the layout uses to size the rate label, so a new model asks for a new
 * layout. The spoken label is put together from the texts the labels hold at that moment.
 */
#include "transfer/DebtTransferCell.h"

#include <algorithm>
#include <cmath>

#include "invest/RowText.h"
#include "platform/base/value.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kDark = ui::Color::rgb255(34, 34, 34);
const ui::Color kGrey = ui::Color::rgb255(176, 176, 176);
const ui::Color kLine = ui::Color::rgb255(220, 220, 220);

void style(ui::Label& label, const ui::Rect& frame, const ui::Color& color, double size) {
  label.setFrame(frame);
  label.setTextColor(color);
  label.setFont(ui::Font::systemFontOfSize(size));
}

}  // namespace

DebtTransferCell::DebtTransferCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  titleL_ = ui::Label::create();
  repayDataL_ = ui::Label::create();
  incomeL_ = ui::Label::create();
  incomeTextL_ = ui::Label::create();
  rateL_ = ui::Label::create();
  rateTitleL_ = ui::Label::create();
  sellTextL_ = ui::Label::create();
  sellL_ = ui::Label::create();
  iconImg_ = ui::ImageView::create();
  stampImg_ = ui::ImageView::create();
  // Hidden until setModel meets a transfer that has succeeded.
  stampImg_->setHidden(true);
  topLine_ = ui::View::create();
  bottomLine_ = ui::View::create();
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           titleL_, repayDataL_, incomeL_, incomeTextL_, rateL_, rateTitleL_, sellTextL_, sellL_, iconImg_,
           stampImg_, topLine_, bottomLine_, leftImg(), rightImg()}) {
    contentView()->addSubview(view);
  }
}

// Loaded at the first call and kept, so later calls return the same badge. The constructor already
// makes that first call for both badges.
const std::shared_ptr<IdentifyView>& DebtTransferCell::leftImg() {
  if (!leftImg_) leftImg_ = IdentifyView::loadFromNib();
  return leftImg_;
}

const std::shared_ptr<IdentifyView>& DebtTransferCell::rightImg() {
  if (!rightImg_) rightImg_ = IdentifyView::loadFromNib();
  return rightImg_;
}

// Each entry is caption, value and unit. The captions for the amount and the price are written out
// here because the drawn ones contain the unit in brackets. The rate's caption is read from its
// label, which stays empty until the first layout.
std::string DebtTransferCell::defaultAccessibilityLabel() const {
  const auto said = [](const std::shared_ptr<ui::Label>& label) { return ui::accessibilityLabelOf(*label); };
  return ui::spokenPairs({{"", said(titleL_), ""},
                          {"待收本息", said(incomeL_), "元"},
                          {said(rateTitleL_), said(rateL_), "%"},
                          {"转让价", said(sellL_), "元"},
                          {"", said(repayDataL_), ""}});
}

// Rows are reused, so the texts that vary are all rewritten, and the stamp is set in both
// branches; otherwise a row could keep the stamp of the claim it showed before.
void DebtTransferCell::setModel(const TheTransferModel& model) {
  titleL_->setText(base::textOf(model.title));
  incomeL_->setText(base::textOf(model.debtAmountStr));
  sellL_->setText(base::textOf(model.transferPriceStr));
  repayDataL_->setText(model.isRepaid() ? "已还款" : "还款日期: " + base::textOf(model.repaymentTimeStr));
  const auto rate = RowText::textFont1Font2LengthTextColor(base::textOf(model.aprStr), 32, 12, 1, kRed);
  rateL_->setAttributedText(rate);
  // Rounded up so the label is never narrower than its text: a measured 70.2 becomes 71.
  rateWidth_ = std::ceil(RowText::styledWidth(rate, 32));
  setNeedsLayout();
  if (model.status == kSucceeded) {
    stampImg_->setImage(ui::Image::named("debt_all"));
    stampImg_->setHidden(false);
  } else {
    stampImg_->setHidden(true);
  }
}

void DebtTransferCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  const double sw = RowText::screenWidth(), sh = RowText::screenHeight();

  // The left column is a chain in which each label starts from the bottom of the one above: title
  // 15 to 29, date 34 to 48, amount 68 to 86, caption 94 to 108.
  style(*titleL_, ui::Rect(15, 15, 250, 14), kDark, 14);
  style(*repayDataL_, ui::Rect(15, titleL_->frame().maxY() + 5, 250, 14), kGrey, 14);
  style(*incomeL_, ui::Rect(15, repayDataL_->frame().maxY() + 20, 250, 18), kDark, 18);
  style(*incomeTextL_, ui::Rect(15, incomeL_->frame().maxY() + 8, 250, 14), kGrey, 14);
  incomeTextL_->setText("待收本息(元)");

  // The badges sit on the row itself, above the content view, at the screen's scale.
  RowText::setUpBadge(*rightImg(), ui::Rect(sw * 269 / 320, 0, sw * 36 / 320, sh * 38 / 568),
                      "borrow_safeguard", "本息\n保障");
  // The left badge takes its size and place from the right one. On a screen 320 wide the right
  // badge starts at 269 and the left at 218; both are 36 wide, which leaves a gap of 15.
  const ui::Rect right = rightImg()->frame();
  RowText::setUpBadge(*leftImg(), ui::Rect(right.minX() - sw * 51 / 320, 0, right.width(), right.height()),
                      "Invest_borrow", "信用\n借款");
  // Takes the badges out of the content view, where the constructor put them, and makes them
  // children of the row, so their frames count from the row's own corner.
  addSubview(rightImg());
  addSubview(leftImg());

  const double w1 = RowText::titleFont("年化收益率", 14);
  style(*rateTitleL_, ui::Rect(w - w1 - 15, h - 67, w1, 14), kGrey, 14);
  rateTitleL_->setText("年化收益率");
  // A wide rate grows the label to the left rather than being cut in the caption's width.
  const double rateWidth = std::max(w1 + 10, rateWidth_);
  // The right edge stays at w - 10. With w 320, a caption of 70 and a rate of 95, the larger of 80
  // and 95 wins and the label spans 215 to 310.
  rateL_->setFrame(ui::Rect(w - 10 - rateWidth, 52, rateWidth, 48));
  // While the minimum of w1 + 10 applies, label and caption have the same centre, so centring puts
  // the figure right above its caption.
  rateL_->setTextAlignment(ui::TextAlignment::center);

  iconImg_->setFrame(ui::Rect(39, h - 33, 18, 18));
  iconImg_->setImage(ui::Image::named("debt_money@2x"));
  // Measured with the colon the caption does not show, which leaves a little room before the price.
  const double w2 = RowText::titleFont("转让价(元):", 16);
  style(*sellTextL_, ui::Rect(iconImg_->frame().maxX() + 10, iconImg_->frame().minY(), w2, 16), kDark, 16);
  sellTextL_->setText("转让价(元)");
  // Raised by 4, half the difference between the heights 24 and 16, so price and caption share a
  // centre line: in a row 160 high, 123 to 147 beside 127 to 143.
  style(*sellL_, ui::Rect(sellTextL_->frame().maxX() + 5, sellTextL_->frame().minY() - 4, 200, 24), kRed, 24);

  stampImg_->setFrame(ui::Rect(w / 2 - 45, h / 2 - 45, 90, 90));
  topLine_->setFrame(ui::Rect(0, 0, w, 0.5));
  topLine_->setBackgroundColor(kLine);
  // Starts half a point above the lower edge so that the line lies inside the row.
  bottomLine_->setFrame(ui::Rect(0, h - 0.5, w, 0.5));
  bottomLine_->setBackgroundColor(kLine);
}
