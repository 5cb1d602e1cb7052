/*
 * Lays an activity's caption and heart button over its picture, with the bar below. The
 * constructor only builds the view tree; layoutSubviews sets frames as well as texts, fonts and
 * images, so a caption set by the owner is replaced by kCaption at the next layout.
 */
#include "content/HotTopicCell.h"

#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

HotTopicCell::HotTopicCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  activePic_ = ui::ImageView::create();
  // Image views ignore touches by default, and the heart button inside would then get none.
  activePic_->setUserInteractionEnabled(true);
  cheapActive_ = ui::Label::create();
  attentionNum_ = ui::Button::create();
  bottomView_ = BottomView::create();
  activePic_->addSubview(cheapActive_);
  activePic_->addSubview(attentionNum_);
  contentView()->addSubview(activePic_);
  contentView()->addSubview(bottomView_);
}

void HotTopicCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  activePic_->setFrame(ui::Rect(0, 0, w, kPictureHeight));
  // Picture and bar together need a row 155 points high.
  bottomView_->setFrame(ui::Rect(0, kPictureHeight, w, kBarHeight));

  cheapActive_->setFrame(ui::Rect(15, kPictureHeight - 30, 200, 20));
  cheapActive_->setText(kCaption);
  cheapActive_->setTextColor(ui::Color::whiteColor());
  cheapActive_->setFont(ui::Font::boldSystemFontOfSize(20));
  cheapActive_->layer().setShadowColor(ui::Color::rgb255(0x27, 0x27, 0x27));
  cheapActive_->layer().setShadowOffset(ui::Size{0, 1});
  cheapActive_->layer().setShadowOpacity(1);

  auto shade = ui::Image::named("阴影");
  attentionNum_->setBackgroundImageForState(shade, ui::ControlState::normal);
  const ui::Size size = shade->size();
  // Keeps 15 points free on the right: at width 320 a picture 60 wide starts at 245.
  attentionNum_->setFrame(ui::Rect(w - 15 - size.width, 15, size.width, size.height));
  attentionNum_->setImageForState(ui::Image::named("红心"), ui::ControlState::normal);
  attentionNum_->setImageForState(ui::Image::named("白心"), ui::ControlState::highlighted);
  // The heart shows white until a touch on it ends.
  attentionNum_->setHighlighted(true);
  attentionNum_->titleLabel()->setFont(ui::Font::systemFontOfSize(11));
}
