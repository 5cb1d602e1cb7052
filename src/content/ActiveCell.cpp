/*
 * Fills a reusable news row from a model and places its date badge and card, whose inner frames
 * the card works out itself.
 */
#include "content/ActiveCell.h"

#include "content/ContentLook.h"
#include "platform/base/Text.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

ActiveCell::ActiveCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setBackgroundColor(ContentLook::sandColor());
  contentView()->setBackgroundColor(ContentLook::sandColor());
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  timeLabel_ = ui::Label::create();
  timeLabel_->setBackgroundColor(ui::Color::rgb255(0xDC, 0xDC, 0xDC));
  timeLabel_->setTextColor(ui::Color::whiteColor());
  timeLabel_->setFont(ui::Font::systemFontOfSize(12));
  timeLabel_->setTextAlignment(ui::TextAlignment::center);
  timeLabel_->layer().setCornerRadius(2.5);
  // The rounded corners show on the label's background only when it is clipped to them.
  timeLabel_->setClipsToBounds(true);
  bottomView_ = ActiveBackView::create();
  contentView()->addSubview(timeLabel_);
  contentView()->addSubview(bottomView_);
}

void ActiveCell::setModel(const DiscoverModel& model) {
  // A time shorter than the date part shows what there is.
  timeLabel_->setText(base::nsSubstring(model.showTime, 0, kDateLength));
  bottomView_->longLabel()->setText(model.title);
  // Picture and band text are the same for each row; only the date and title come from the model.
  bottomView_->arrowImg()->setImage(ui::Image::named("biao"));
  bottomView_->shortLabel()->setText(kLookText);
  setNeedsLayout();
}

void ActiveCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  timeLabel_->setFrame(ui::Rect((w - kBadgeWidth) / 2, 0, kBadgeWidth, kBadgeHeight));
  // The card starts at 15 + 10 = 25 and ends at 95.5, which leaves 14.5 of the 110 high row as the
  // gap before the next badge.
  bottomView_->setFrame(ui::Rect(15, kBadgeHeight + 10, w - 30, kCardHeight));
}
