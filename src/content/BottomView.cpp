/*
 * Lays out the bar under an activity's picture from left to right, each text starting where the
 * one before it ends. Text, fonts and colours are mostly applied during layout, so a new lead text
 * appears with the next pass. The number and the start time are set from outside through their
 * labels, and layout only measures or styles them.
 */
#include "content/BottomView.h"

#include "content/ContentLook.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

// Dark grey for the two characters of the lead text that stand out from the red.
const ui::Color kDark = ui::Color::rgb255(0x27, 0x27, 0x27);

// The lead text: the first character dark, the second and third red, the fourth dark, the rest red. A
// text shorter than four characters is coloured as far as it goes.
ui::AttributedString colouredLead(const std::string& text) {
  ui::AttributedString lead(text);
  // Red goes over the whole text first and dark over single characters after it; the other way
  // round, red would cover them. In "ABCDEF", A and D end up dark, B, C, E and F red.
  lead.addColor(ContentLook::brandRed(), ui::Range{0, lead.length()});
  lead.addColor(kDark, ui::Range{0, 1});
  lead.addColor(kDark, ui::Range{3, 1});
  return lead;
}

}  // namespace

std::shared_ptr<BottomView> BottomView::create(ui::Rect frame) {
  return std::make_shared<BottomView>(frame);
}

BottomView::BottomView(ui::Rect frame) : ui::View(frame) {
  leftText_ = ui::Label::create();
  TwoText_ = ui::Label::create();
  numText_ = ui::Label::create();
  person_ = ui::Label::create();
  timeImg_ = ui::ImageView::create();
  startTime_ = ui::Label::create();
  for (const std::shared_ptr<ui::View>& part :
       std::initializer_list<std::shared_ptr<ui::View>>{leftText_, TwoText_, numText_, person_, timeImg_}) {
    addSubview(part);
  }
  // The start time sits inside the picture, so its frame is counted from the picture's left edge
  // and not from the bar's.
  timeImg_->addSubview(startTime_);
}

void BottomView::setNum(const std::string& num) {
  num_ = num;
  setNeedsLayout();
}

void BottomView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const ui::Font small = ui::Font::systemFontOfSize(12);

  leftText_->setFrame(ui::Rect(15, 0, w / 3 - 15, h));
  leftText_->setFont(small);
  leftText_->setAttributedText(colouredLead(num_));

  TwoText_->setText(kPlacesText);
  TwoText_->setFont(small);
  const double twoWidth = ui::TextMeasure::sizeOfText(kPlacesText, small).width;
  // Starts 12 points inside the lead label's frame. In a bar 330 wide that label ends at 110, so
  // this text begins at 98.
  TwoText_->setFrame(ui::Rect(leftText_->frame().maxX() - 12, 0, twoWidth, h));

  const ui::Font large = ui::Font::systemFontOfSize(16);
  numText_->setFont(large);
  numText_->setTextColor(ContentLook::brandRed());
  // The width follows the number set at this moment; a longer one needs another layout pass to get
  // its room.
  const double numWidth = ui::TextMeasure::sizeOfText(numText_->text(), large).width;
  numText_->setFrame(ui::Rect(TwoText_->frame().maxX() + 5, 0, numWidth, h));

  person_->setText(kPersonText);
  person_->setFont(small);
  person_->setFrame(ui::Rect(numText_->frame().maxX(), 0, 15, h));

  timeImg_->setFrame(ui::Rect(w * 2 / 3, 0, w / 3, h));
  // Being 15 narrower than the picture, the right-aligned time ends 15 points before the bar's
  // edge.
  startTime_->setFrame(ui::Rect(0, 0, w / 3 - 15, h));
  startTime_->setFont(ui::Font::systemFontOfSize(14));
  startTime_->setTextAlignment(ui::TextAlignment::right);
}
