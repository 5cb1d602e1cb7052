/*
 * Lists transfer rows with fixed texts, one row to a section, with a coloured band above each
 * section and a footer under the last. The controller reuses a row or makes one, then has
 * setModel() write its texts and ask for a layout. The row builds its parts once in the
 * constructor and places them in layoutSubviews(), where most frames are derived from those set
 * just before. Scrolling changes only the table's top inset.
 */
#include "transfer/TransferListVCtr.h"

#include <algorithm>

#include "invest/MarketListPage.h"
#include "invest/ProductRowLayout.h"
#include "invest/RowText.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/TableView.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kCaption = ui::Color::rgb255(170, 169, 169);
const ui::Color kBadge = ui::Color::rgb255(212, 150, 17);
const ui::Color kBand = ui::Color::rgb255(245, 240, 236);

// The size of 14 must match the one passed to RowText::titleFont, whose result becomes the
// caption's width; a larger font here could cut the text off.
void styleCaption(ui::Label& label, const char* text) {
  label.setText(text);
  label.setFont(ui::Font::systemFontOfSize(14));
  label.setTextColor(kCaption);
}

}  // namespace

TransferListCell::TransferListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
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
  // Goes through the accessor because progressView_ is still empty at this point; the first call
  // loads it.
  progressView()->rateL()->setTextColor(ui::Color::rgb255(102, 102, 102));
  // The discount-rate badge only shows; it takes no touches.
  sexSegmented_ = ui::SegmentedControl::create();
  sexSegmented_->setUserInteractionEnabled(false);
  sexSegmented_->layer().setCornerRadius(2);
  sexSegmented_->setBackgroundColor(ui::Color::whiteColor());
  sexSegmented_->setTintColor(kBadge);
  sexSegmented_->layer().setBorderColor(kBadge);
  sexSegmented_->layer().setBorderWidth(1);
  sexSegmented_->setTitleTextAttributesForState(ui::TextAttributes{std::nullopt, kBadge, {}},
                                                ui::ControlState::normal);
  sexSegmented_->setTitleTextAttributesForState(ui::TextAttributes{std::nullopt, ui::Color::whiteColor(), {}},
                                                ui::ControlState::selected);
  sexSegmented_->sizeToFit();
  // Later views lie over earlier ones, so the badge, added last, is on top. The accessors in the
  // list also load the two side images here.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           progressView(), titleL_, minMoneyL_, rateL_, rateTitleL_, limitTimeL_, limitTimeTitleL_, leftImg(),
           rightImg(), stampImg_, topLine_, bottomLine_, sexSegmented_}) {
    contentView()->addSubview(view);
  }
}

// Loads the view on the first call and returns the same one afterwards, so the constructor and
// each layout pass work on a single instance.
const std::shared_ptr<IdentifyView>& TransferListCell::leftImg() {
  if (!leftImg_) leftImg_ = IdentifyView::loadFromNib();
  return leftImg_;
}

const std::shared_ptr<IdentifyView>& TransferListCell::rightImg() {
  if (!rightImg_) rightImg_ = IdentifyView::loadFromNib();
  return rightImg_;
}

const std::shared_ptr<ProgressView>& TransferListCell::progressView() {
  if (!progressView_) progressView_ = ProgressView::loadFromNib();
  return progressView_;
}

void TransferListCell::setModel() {
  // A reused row still holds its two segments; without this, the inserts below would bring it to
  // four on the second use.
  sexSegmented_->removeAllSegments();
  titleL_->setText("J1081号标0301转让");
  minMoneyL_->setText(std::string("200元") + "起投");
  rateL_->setAttributedText(RowText::textFont1Font2LengthTextColor("12.2%", 32, 12, 1, kRed));
  limitTimeL_->setAttributedText(
      RowText::textFont1Font2LengthTextColor("10,031,000", 24, 24, 1, ui::Color::blackColor()));
  progressView()->setPercentAnimated(30, true);
  progressView()->statusL()->setText("抢标中");
  progressView()->statusL()->setTextColor(kRed);
  sexSegmented_->insertSegmentWithTitleAtIndexAnimated("0.3%", 0, false);
  sexSegmented_->insertSegmentWithTitleAtIndexAnimated("折让率", 1, false);
  // The badge's place depends on the width of minMoneyL_, so changed texts need a new layout pass.
  setNeedsLayout();
}

void TransferListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();

  // The heading comes first because everything below is measured from these two labels.
  ProductRowLayout::layOutHeading(*titleL_, *minMoneyL_);
  // Shrinks the label to its text so that the badge can follow it: a right edge at 120 puts the
  // badge from 130 to 220.
  minMoneyL_->sizeToFit();

  sexSegmented_->setFrame(ui::Rect(minMoneyL_->frame().maxX() + 10, titleL_->frame().maxY() + 5, 90, 18));

  const double a = RowText::titleFont("年化收益率", 14);
  styleCaption(*rateTitleL_, "年化收益率");
  rateTitleL_->setFrame(ui::Rect(15, h - 15 - 14, a, 14));
  // The figure fills the gap between the heading and its caption. With a height of 150 the caption
  // starts at 121; if minMoneyL_ ends at 60, the figure starts at 65 and is 56 high, ending at
  // 121.
  rateL_->setFrame(ui::Rect(10, minMoneyL_->frame().maxY() + 5, a + 10,
                            rateTitleL_->frame().minY() - minMoneyL_->frame().maxY() - 5));
  rateL_->setTextAlignment(ui::TextAlignment::center);

  const double b = RowText::titleFont("转让金额 (元)", 14);
  styleCaption(*limitTimeTitleL_, "转让金额 (元)");
  // Centres the caption: in a row 320 wide, a caption of 90 starts at 115.
  limitTimeTitleL_->setFrame(ui::Rect((w - b) / 2, h - 15 - 14, b, 14));
  limitTimeTitleL_->setTextAlignment(ui::TextAlignment::left);
  // Widens the caption's span by 30 on both sides, so the figure keeps the same centre: 115 and 90
  // become 85 and 150, both centred on 160. Its top is 44 above the caption and its height is 44,
  // so the two just touch.
  limitTimeL_->setFrame(ui::Rect(limitTimeTitleL_->frame().minX() - 30,
                                 limitTimeTitleL_->frame().minY() - 10 - 24 - 10, b + 60, 44));
  limitTimeL_->setTextAlignment(ui::TextAlignment::center);

  ProductRowLayout::layOutFrame(*this, leftImg(), rightImg(), *progressView(), *stampImg_, *topLine_,
                                *bottomLine_);
}

void TransferListVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
}

int TransferListVCtr::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return kSections;
}

int TransferListVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> TransferListVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath&) {
  auto cell = std::dynamic_pointer_cast<TransferListCell>(
      tableView->dequeueReusableCellWithIdentifier(TransferListCell::kReuseIdentifier));
  // The cast gives null both when no spare row exists and when the spare one is of another type,
  // so either case makes a new row.
  if (!cell) {
    cell = std::make_shared<TransferListCell>(ui::TableViewCellStyle::defaultStyle,
                                              TransferListCell::kReuseIdentifier);
  }
  cell->setModel();
  return cell;
}

double TransferListVCtr::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                          const ui::IndexPath&) {
  return kRowHeight;
}

double TransferListVCtr::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return kSectionBand;
}

std::shared_ptr<ui::View> TransferListVCtr::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  auto band = ui::View::create(ui::Rect(0, 0, view()->bounds().width(), kSectionBand));
  band->setBackgroundColor(kBand);
  return band;
}

double TransferListVCtr::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&,
                                                           int section) {
  // Uses the same test as the footer view below; the two must agree, or a footer would get a
  // height without a view or a view without a height.
  return section == kSections - 1 ? kFooterHeight : 0;
}

std::shared_ptr<ui::View> TransferListVCtr::tableViewViewForFooterInSection(
    const std::shared_ptr<ui::TableView>&, int section) {
  if (section != kSections - 1) return nullptr;
  return MarketListPage::membershipFooter(view()->bounds().width());
}

void TransferListVCtr::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // A plain table pins its section bands under the top edge; the inset lets them scroll away instead.
  const double y = scrollView->contentOffset().y;
  // While the table is pulled down y is negative, and the line below would turn it into a positive
  // inset, 20 for a y of -20, so the inset is left alone.
  if (y < 0) return;
  // The inset follows the scroll up to one band and stops there. If the band were 10 high, y = 4
  // would give -4 and y = 50 would give -10; back at 0 it is 0 again.
  scrollView->setContentInset(ui::EdgeInsets{-std::min(y, kSectionBand), 0, 0, 0});
}
