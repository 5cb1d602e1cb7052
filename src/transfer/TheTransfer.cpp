/*
 * Fills a banner with a rate and a repayment date. setModel supplies the texts and asks for
 * layout; layoutSubviews then sets the frames and builds the date's mixed font sizes from the text
 * of label2_. Both labels are children of the picture, so they move with it.
 */
#include "transfer/TheTransfer.h"

#include "invest/InvestCommon.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "transfer/TheTransferDetailModel.h"

std::shared_ptr<TheTransfer> TheTransfer::create() {
  return std::make_shared<TheTransfer>();
}

TheTransfer::TheTransfer() {
  iamge_ = ui::ImageView::create();
  label1_ = ui::Label::create();
  label2_ = ui::Label::create();
  iamge_->addSubview(label1_);
  iamge_->addSubview(label2_);
  addSubview(iamge_);
}

void TheTransfer::setModel(const TheTransferDetailModel& model) {
  ui::AttributedString rate("年化" + model.apr);
  const std::size_t length = rate.length();
  rate.addColor(ui::Color::whiteColor(), ui::Range{0, length});
  // Later fonts override earlier ones on their range: for "年化12%" the length is 5, so the caption
  // gets 30, "12" keeps 100 and the last character gets 50.
  rate.addFont(ui::Font::systemFontOfSize(100), ui::Range{0, length});
  rate.addFont(ui::Font::systemFontOfSize(30), ui::Range{0, 2});
  // Without a rate the caption keeps its own size: there is no figure to set smaller.
  if (length > 2) rate.addFont(ui::Font::systemFontOfSize(50), ui::Range{length - 1, 1});
  label1_->setTextColor(ui::Color::whiteColor());
  label1_->setFont(ui::Font::systemFontOfSize(100));
  label1_->setAttributedText(rate);
  label1_->readWithCaption("年化收益率", "%", "年化");
  label2_->setText("还款日   " + model.repaymentTimeStr);
  // Needed because the two sizes of the date are applied during layout, not here.
  setNeedsLayout();
}

void TheTransfer::layoutSubviews() {
  ui::View::layoutSubviews();
  iamge_->setFrame(InvestCommon::scaledRect(0, 0, 320, 240));
  iamge_->setImage(ui::Image::named("Financial-AD"));
  label1_->setFrame(InvestCommon::scaledRect(0, 74, 320, 76));
  label1_->setTextAlignment(ui::TextAlignment::center);
  label2_->setFrame(InvestCommon::scaledRect(0, 190, 320, 50));
  label2_->setBackgroundColor(ui::Color::rgb255(237, 84, 40));
  label2_->setTextAlignment(ui::TextAlignment::center);
  label2_->setTextColor(ui::Color::whiteColor());
  label2_->setFont(ui::Font::systemFontOfSize(17));
  // The date stands larger than its caption, from the last of the three spaces on.
  ui::AttributedString date(label2_->text());
  date.addColor(ui::Color::whiteColor(), ui::Range{0, date.length()});
  date.addFont(ui::Font::systemFontOfSize(17), ui::Range{0, date.length()});
  // A ten-character date makes the text 16 long, so the larger font covers 11 characters from
  // index 5. The test also keeps the subtraction from wrapping below zero when a layout runs
  // before a model is set.
  if (date.length() > 5) date.addFont(ui::Font::systemFontOfSize(24), ui::Range{5, date.length() - 5});
  label2_->setAttributedText(date);
}
