/*
 * Builds the card's six parts once in the constructor and gives them their frames again on each
 * layout, measuring the lower parts from the card's bottom edge.
 */
#include "content/ActiveBackView.h"

#include "platform/ui/text/Font.h"

std::shared_ptr<ActiveBackView> ActiveBackView::create(ui::Rect frame) {
  return std::make_shared<ActiveBackView>(frame);
}

ActiveBackView::ActiveBackView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  longLabel_ = ui::Label::create();
  longLabel_->setFont(ui::Font::systemFontOfSize(14));
  longLabel_->setTextColor(ui::Color::rgb255(0x50, 0x50, 0x50));
  lineView_ = ui::View::create();
  lineView_->setBackgroundColor(ui::Color::rgb255(0xE6, 0xE6, 0xE6));
  shortLabel_ = ui::Label::create();
  shortLabel_->setFont(ui::Font::systemFontOfSize(12));
  shortLabel_->setTextColor(ui::Color::darkGrayColor());
  arrowImg_ = ui::ImageView::create();
  imgView_ = ui::ImageView::create();
  rigLabel_ = ui::Label::create();
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           longLabel_, lineView_, shortLabel_, arrowImg_, imgView_, rigLabel_}) {
    addSubview(part);
  }
}

void ActiveBackView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // Top edge of the bottom band. A card 70.5 high puts it at 40.5, with the rule just above it at
  // 39.5.
  const double band = h - kBandHeight;
  longLabel_->setFrame(ui::Rect(10, 5, w - 10 - 35, 30));
  lineView_->setFrame(ui::Rect(10, band - 1, w - 20, 1));
  shortLabel_->setFrame(ui::Rect(10, band, 120, kBandHeight));
  // Without a picture the size stays zero, so the arrow collapses to an empty frame instead of
  // reading a null image. With one, half the spare band height centres it vertically.
  const ui::Size arrow = arrowImg_->image() ? arrowImg_->image()->size() : ui::Size{};
  arrowImg_->setFrame(
      ui::Rect(w - 10 - arrow.width, band + (kBandHeight - arrow.height) / 2, arrow.width, arrow.height));
  imgView_->setFrame(ui::Rect(0, 0, 0, 0));
  // Zero width keeps this label out of sight.
  rigLabel_->setFrame(ui::Rect(w - 10, band, 0, kBandHeight));
}
