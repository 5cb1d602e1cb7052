/*
 * Builds the badge in code from an image view and a label, both of the badge's full size, with the
 * label added second so that it lies over the image.
 */
#include "core/widgets/IdentifyView.h"

std::shared_ptr<IdentifyView> IdentifyView::loadFromNib() {
  auto badge = std::make_shared<IdentifyView>(ui::Rect(ui::Point{}, kNibSize));
  const unsigned follow = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;

  auto image = ui::ImageView::create(badge->bounds());
  image->setAutoresizingMask(follow);
  image->setContentMode(ui::ContentMode::scaleToFill);
  badge->addSubview(image);

  auto title = ui::Label::create(badge->bounds());
  title->setAutoresizingMask(follow);
  title->setTextAlignment(ui::TextAlignment::center);
  title->setNumberOfLines(0);
  title->setTextColor(ui::Color::whiteColor());
  title->setFont(ui::Font::systemFontOfSize(12));
  badge->addSubview(title);

  // The moves empty the local pointers, so both views are added to the badge before this.
  badge->setBackImg(std::move(image));
  badge->setTitleName(std::move(title));
  return badge;
}

IdentifyView::IdentifyView(ui::Rect frame) : ui::View(frame) {
  setBackgroundColor(std::nullopt);
}
