/*
 * Stacks two centred captions inside a bordered label: the upper in 14-point red, the lower in
 * 12-point grey, both placed again on every layout pass.
 */
#include "content/TBLabel.h"

#include "platform/ui/text/Font.h"

std::shared_ptr<TBLabel> TBLabel::create(ui::Rect frame) {
  return std::make_shared<TBLabel>(frame);
}

TBLabel::TBLabel(ui::Rect frame) : ui::Label(frame) {
  tLabel_ = ui::Label::create();
  tLabel_->setFont(ui::Font::systemFontOfSize(14));
  tLabel_->setTextColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  tLabel_->setTextAlignment(ui::TextAlignment::center);
  bLabel_ = ui::Label::create();
  bLabel_->setFont(ui::Font::systemFontOfSize(12));
  bLabel_->setTextColor(ui::Color::rgb255(0x96, 0x96, 0x96));
  bLabel_->setTextAlignment(ui::TextAlignment::center);
  addSubview(tLabel_);
  addSubview(bLabel_);
  layer().setBorderWidth(0.5);
  layer().setBorderColor(ui::Color::rgb255(0xE6, 0xE6, 0xE6));
}

void TBLabel::layoutSubviews() {
  ui::Label::layoutSubviews();
  const double width = bounds().width();
  // The space left by the 14 and 12 high lines is split into three equal gaps: height 50 gives 8,
  // so the lines start at 8 and 30.
  const double gap = (bounds().height() - 14 - 12) / 3;
  tLabel_->setFrame(ui::Rect(0, gap, width, 14));
  bLabel_->setFrame(ui::Rect(0, tLabel_->frame().maxY() + gap, width, 12));
}
